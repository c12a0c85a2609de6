#include "SerialPort.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>

namespace platform {

namespace {

// In scan order.
constexpr const char* Families[] = {"ttyS", "ttyUSB", "ttyACM"};

// The family index and number of a port name, or -1 for a name the scan does not list.
int FamilyOf(const std::string& Name, unsigned long& Number) {
  for (int F = 0; F < 3; ++F) {
    const std::size_t Length = std::strlen(Families[F]);
    if (Name.size() <= Length || Name.compare(0, Length, Families[F]) != 0) continue;
    // "ttyS" must not claim "ttyUSB0": the rest has to be digits alone.
    const std::string Digits = Name.substr(Length);
    if (Digits.size() > 9 || !std::all_of(Digits.begin(), Digits.end(), [](char C) { return C >= '0' && C <= '9'; }))
      continue;
    Number = std::stoul(Digits);
    return F;
  }
  return -1;
}

int OpenTerminal(const std::string& Path, int Access) {
  // O_NONBLOCK so that the open itself never waits for a carrier.
  const int Fd = ::open(Path.c_str(), Access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return -1;
  if (!::isatty(Fd)) {
    ::close(Fd);
    errno = ENOTTY;
    return -1;
  }
  return Fd;
}

}  // namespace

int SerialPortType(int Fd) {
  serial_struct Info{};
  if (::ioctl(Fd, TIOCGSERIAL, &Info) != 0) return -1;
  return Info.type;
}

bool IsSerialPortName(const std::string& Name) {
  unsigned long Number = 0;
  return FamilyOf(Name, Number) >= 0;
}

std::vector<std::string> ScanSerialPorts(const std::string& Folder, TSerialTypeQuery TypeQuery) {
  struct TEntry {
    int Family;
    unsigned long Number;
    std::string Name;
  };
  std::vector<TEntry> Entries;
  if (DIR* Dir = ::opendir(Folder.c_str())) {
    while (const dirent* Item = ::readdir(Dir)) {
      std::string Name = Item->d_name;
      unsigned long Number = 0;
      const int Family = FamilyOf(Name, Number);
      if (Family >= 0) Entries.push_back({Family, Number, std::move(Name)});
    }
    ::closedir(Dir);
  }
  std::sort(Entries.begin(), Entries.end(), [](const TEntry& A, const TEntry& B) {
    return A.Family != B.Family ? A.Family < B.Family : A.Number < B.Number;
  });

  std::vector<std::string> Ports;
  for (const TEntry& Entry : Entries) {
    // Opened for reading only and never read: the open is the test.
    const int Fd = OpenTerminal(Folder + "/" + Entry.Name, O_RDONLY);
    if (Fd < 0) continue;
    bool Usable = ::flock(Fd, LOCK_SH | LOCK_NB) == 0;  // not held by an open of ours
    if (Usable && Entry.Family == 0 && TypeQuery != nullptr) Usable = TypeQuery(Fd) != PORT_UNKNOWN;
    ::close(Fd);
    if (Usable) Ports.push_back(Entry.Name);
  }
  return Ports;
}

int OpenSerialPort(const std::string& Path) {
  const int Fd = OpenTerminal(Path, O_RDWR);
  if (Fd < 0) return -1;
  int Error = 0;
  if (::flock(Fd, LOCK_EX | LOCK_NB) != 0) Error = errno == EWOULDBLOCK ? EBUSY : errno;
  if (Error == 0 && ::ioctl(Fd, TIOCEXCL) != 0) Error = errno;
  if (Error != 0) {
    ::close(Fd);
    errno = Error;
    return -1;
  }
  return Fd;
}

bool ApplyLineSettings(int Fd, uint32_t Baud) {
  termios Settings{};
  if (::tcgetattr(Fd, &Settings) != 0) return false;
  if (Baud == 19200 || Baud == 115200) {
    const speed_t Speed = Baud == 19200 ? B19200 : B115200;
    ::cfsetispeed(&Settings, Speed);
    ::cfsetospeed(&Settings, Speed);
    Settings.c_cflag = (Settings.c_cflag & ~(CSIZE | PARENB | CSTOPB | CRTSCTS)) | CS8 | CLOCAL;
    Settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    Settings.c_cc[VMIN] = 0;
    Settings.c_cc[VTIME] = 0;
  }
  // Whatever the choice, the frame leaves as written: output translation (a real port's default
  // ONLCR) would turn a binary 0x0A into 0x0D 0x0A.
  Settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  return ::tcsetattr(Fd, TCSANOW, &Settings) == 0;
}

uint32_t FinishSerialWrite(int Fd, const void* Data, std::size_t Size, ssize_t Written) noexcept {
  timespec Now{};
  ::clock_gettime(CLOCK_MONOTONIC, &Now);
  const int64_t Deadline = (static_cast<int64_t>(Now.tv_sec) * 1000 + Now.tv_nsec / 1000000) + SerialWriteTimeoutMs;
  std::size_t Done = Written > 0 ? static_cast<std::size_t>(Written) : 0;
  for (;;) {
    if (Written < 0 && errno != EAGAIN) return errno != 0 ? static_cast<uint32_t>(errno) : 31;
    if (Done == Size) return 0;
    ::clock_gettime(CLOCK_MONOTONIC, &Now);
    const int64_t Left = Deadline - (static_cast<int64_t>(Now.tv_sec) * 1000 + Now.tv_nsec / 1000000);
    if (Left <= 0) return SerialWriteTimedOut;
    pollfd Room{Fd, POLLOUT, 0};
    const int Ready = ::poll(&Room, 1, static_cast<int>(Left));
    if (Ready < 0) return static_cast<uint32_t>(errno);  // EINTR: an interrupt ends the pass
    if (Ready == 0) return SerialWriteTimedOut;
    errno = 0;
    Written = ::write(Fd, static_cast<const char*>(Data) + Done, Size - Done);
    if (Written > 0) Done += static_cast<std::size_t>(Written);
  }
}

void CloseSerialPort(int Fd) {
  if (Fd >= 0) ::close(Fd);  // the last close ends the exclusive mode and the lock
}

}  // namespace platform
