#pragma once
// The utility windows the frame has open: the signal generator, the single-value viewers, the
// noise figure, Leq, THD+N versus frequency, RT-60, the macro processor, the delay finder, the
// phase scope, cSEL and alerts. The frame owns every window named here and deletes it when it
// closes; null means closed. Their settings stay with the frame's other records. GUI thread only.
class CSigGen;
class CAnalysisView;
class CLeqAnalysisView;
class TTHDFreq;
class TReverb;
class TMacro;
class TDelayFinder;
class TPhaseScope;
class CSELView;
class CAlertsView;

inline constexpr int kAnalysisViewCount = 8;  // peak frequency ... SINAD, slots 7 to 14

struct FrameUtilityWindows {
    CSigGen* m_pSigGen = nullptr;
    CAnalysisView* m_pAnalysisView[kAnalysisViewCount] = {};
    CAnalysisView* m_pNoiseFigureView = nullptr;
    CLeqAnalysisView* m_pLeqView = nullptr;
    TTHDFreq* m_pThdFreq = nullptr;
    TReverb* m_pReverb = nullptr;
    TMacro* m_pMacro = nullptr;
    TDelayFinder* m_pDelayFinder = nullptr;
    TPhaseScope* m_pPhaseScope = nullptr;
    CSELView* m_pCselView = nullptr;
    CAlertsView* m_pAlertsView = nullptr;
};
