#pragma once
// The seventeen benchmarks' names in registration order, written out as the catalogue must hold
// them, so that a test compares the program's list with them rather than with itself.
namespace velmora_test {

inline const char* const CatalogueNames[17] = {"DIO_WriteAll()",
                                               "DIO_ReadAll()",
                                               "DACDIO_WriteAll()",
                                               "DACMultiDirect()",
                                               "DACDirect()",
                                               "ADC_GetScan()",
                                               "ADC_GetScanV()",
                                               "ADC_CSA_GetFastScanV()",
                                               "ADC_SetCal(':AUTO:')",
                                               "CTR_StartOutputFreq()",
                                               "ZUK_DIO_WriteAll()",
                                               "ZUK_DIO_ReadAll()",
                                               "ZUK_ addr ping",
                                               "RelInPortB()",
                                               "RelOutPortB()",
                                               "Serial Write",
                                               "NOP"};

}  // namespace velmora_test
