#pragma once
// One FFT smoothing window: its type, its length (the FFT size), the table of coefficients and
// the parameters of the parametric windows. The processing chain creates one per channel and
// multiplies every block by it before the transform.
//
// The object owns its coefficient table (zeroed memory from platform/core). It is used from one
// thread at a time. Construction never throws: an invalid type or a failed allocation shows its
// message box and sets m_bError, and the creator discards the object. The Uniform window keeps a
// zero table and Apply leaves blocks unchanged.
//
// Normalisation scales the coefficients so that a sine reads its amplitude (amplitude mode) or a
// broadband signal its total power (energy mode). The windows whose shape depends on a parameter
// (Kaiser, Force) and the Parzen window take their factors from their own coefficients:
// amplitude 1 ÷ mean coefficient, energy 1 ÷ RMS coefficient.

enum TSmoothingWindowType : unsigned short {
    kWindowBartlett = 0,
    kWindowBlackman = 1,
    kWindowFlattop = 2,
    kWindowHamming = 3,
    kWindowHanning = 4,
    kWindowKaiser = 5,
    kWindowParzen = 6,
    kWindowTriangular = 7,
    kWindowUniform = 8,
    kWindowGaussian = 9,
    kWindowExponential = 10,
    kWindowForce = 11,
};

enum TSmoothingNormMode : unsigned short {
    kNormNone = 0,
    kNormEnergy = 1,
    kNormAmplitude = 2,
};

class TSmoothing {
public:
    TSmoothing(unsigned length, unsigned short type, unsigned short normMode);
    ~TSmoothing();
    TSmoothing(const TSmoothing&) = delete;
    TSmoothing& operator=(const TSmoothing&) = delete;

    // Accepts codes 0 to 11; any other shows "TSmoothing: Invalid Window Type" and sets m_bError.
    void ValidateType();
    // Frees any previous table and allocates m_Length zeroed floats; on failure shows
    // "TSmoothing error - insufficient memory available" and sets m_bError.
    void AllocateCoefficients();
    // Fills the table for m_Type from the current parameters, then Normalise. Nothing without a
    // table.
    void ComputeCoefficients();
    // Sets the parametric windows' parameters; the table is computed again only when they
    // changed, as a new window's is, so it ends as that of a window made with them.
    void SetParameters(float kaiserAlpha, float forceWidth, float expTimeConstant);
    // A new window with this one's settings and table (the caller owns it), its table copied
    // rather than computed again.
    TSmoothing* Duplicate() const;
    // Scales the table by the factor of the type and m_NormMode and records it in m_NormFactor.
    void Normalise();
    // Multiplies block[i] by coefficient i for i < m_Length; Uniform, or a missing table, leaves
    // the block unchanged.
    void Apply(float* block) const;

    // The window's equivalent noise bandwidth in bins, N·Σw² ÷ (Σw)², measured on the table when
    // it was last computed (normalisation does not change it); 1.0 for Uniform and for a table
    // whose sum is 0. Its reciprocal is the power correction of total-power sums.
    float GetNoiseBandwidth() const { return m_NoiseBandwidth; }

    bool m_bError = false;
    unsigned m_Length = 0;
    unsigned short m_Type = 0;
    float* m_pCoefficients = nullptr;
    unsigned short m_NormMode = 0;
    float m_NormFactor = 1.0f;
    float m_KaiserAlpha = 5.0f;
    float m_ForceWidth = 50.0f;
    float m_ExpTimeConstant = 10.0f;

private:
    struct Uncomputed {};
    TSmoothing(unsigned length, unsigned short type, unsigned short normMode, Uncomputed);
    void FreeCoefficients();
    void MeasureNoiseBandwidth();

    float m_NoiseBandwidth = 1.0f;
};

// Copies the name of window type `type` ("Bartlett" … "Force"), at most 20 characters and a
// terminating zero, into `out`; an unknown code gives an empty text.
void GetWindowName(unsigned short type, char* out);
