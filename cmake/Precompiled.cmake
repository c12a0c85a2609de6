# Precompiled headers for the heavy third-party headers (GoogleTest, Qt, the JSON library): each
# target parses them once instead of once per source file, which is most of a fresh build's time.
# They add no include a source may rely on in a build without them (VELMORA_PCH=OFF builds alike).
option(VELMORA_PCH "Precompile the third-party headers of each target" ON)

set(VELMORA_PCH_STD <algorithm> <cstdint> <filesystem> <functional> <map> <memory> <optional> <string>
                    <string_view> <vector>)
set(VELMORA_PCH_GTEST <gtest/gtest.h>)
set(VELMORA_PCH_JSON <nlohmann/json.hpp>)
# The Qt headers that the chart's and the windows' own headers include, not whole modules: a module
# header costs more to precompile than it saves.
set(VELMORA_PCH_QTGUI <QColor> <QImage> <QPainter> <QString> <QStringList>)
set(VELMORA_PCH_QTWIDGETS ${VELMORA_PCH_QTGUI} <QApplication> <QComboBox> <QLabel> <QListWidget> <QMenu>
                          <QPushButton> <QTableWidget> <QWidget>)

function(velmora_precompile Target)
  if(VELMORA_PCH)
    target_precompile_headers(${Target} PRIVATE ${VELMORA_PCH_STD} ${ARGN})
  endif()
endfunction()
