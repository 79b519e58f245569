#include "wavedata/NewWaveSave.h"

#include "platform/core/FileSystem.h"
#include "wavedata/TWaveFile.h"

bool SaveNewWave(TWaveFile& wave) {
    const std::string target = wave.m_FileName;
    bool saved = false;
    if (wave.GetLength() == 0) {
        TWaveFile empty(0, wave.GetFormat(), wave.m_TempFolder);
        if (wave.m_bHasCalibration) empty.SetCalibration(wave.m_Calibration);
        empty.SetFileName(target);
        saved = empty.Save() && !empty.m_bError;
    } else {
        wave.m_bError = 0;
        saved = wave.Save() && !wave.m_bError;
        if (saved) return true;
    }
    // The temporary is to go when the wave does, unless the save had already put it in the
    // target's place (then it is the target, whole).
    if (wave.m_WorkFileName != target && !platform::IsSameFile(wave.m_WorkFileName, target)) {
        wave.m_FileName.clear();
        wave.m_bUnnamed = 1;
    }
    return saved;
}
