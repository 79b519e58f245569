/*
 * Filters a range of a wave in place, in three phases. Checks come first and can refuse before a
 * sample changes; one designed filter then takes the range in ascending blocks; at the end the
 * cancelled and failed flags decide whether the work is kept or undone. Both flags are only acted
 * on after the progress callbacks have finished.
 */
#include "analysis/WaveFilterPass.h"

#include <algorithm>

#include "platform/core/DebugOutput.h"
#include "platform/core/UserHooks.h"
#include "wavedata/TWaveFile.h"

FilterPassResult FilterWaveSegment(TWaveFile* wave, unsigned start, unsigned end, const FilterSettings& settings,
                                   const FirDesignContext& design, const FilterPassProgress& progress) {
    if (!wave) return FilterPassResult::NothingToFilter;
    end = std::min(end, wave->GetLength());
    if (end <= start) return FilterPassResult::NothingToFilter;
    const unsigned total = end - start;
    const uint32_t position = wave->GetPosition();
    const unsigned rate = wave->m_Format.SamplingRate;
    if (rate == 0) return FilterPassResult::NothingToFilter;

    // Designed before the undo copy is made: a refused response file must not throw away the
    // undo of the user's previous edit for a pass that changes nothing.
    TFirFilter filter(wave->GetFormat(), settings, design);
    if (!filter.IsDesigned()) return FilterPassResult::DesignFailed;
    wave->SaveUndo(TWaveFile::kUndoOverwrite, start, end);
    // SaveUndo's outcome is read from this flag; without the copy, a cancelled or failed pass
    // could not be put back.
    if (!wave->m_bCanUndo) return FilterPassResult::NoUndoCopy;

    // At a rate of 44100, 100000 frames make 2 steps and a rest of 11800; a range shorter than one
    // second becomes a single step with no rest.
    unsigned stepLength = rate;
    unsigned steps = total / stepLength;
    unsigned rest = total % stepLength;
    if (steps == 0) {
        steps = 1;
        stepLength = total;
        rest = 0;
    }

    if (progress.started) progress.started();
    bool cancelled = false;
    bool failed = false;
    {
        platform::WaitCursor wait;
        unsigned p = start;
        for (unsigned i = 0; i < steps; ++i) {
            // Widened to 64 bits so that the product cannot overflow. Three steps report 0, 33 and
            // 66; 100 is never reported.
            if (progress.step) progress.step(int(uint64_t(i) * 100 / steps));
            if (!filter.FilterBlock(wave, p, int(stepLength), settings.DoLeft != 0, settings.DoRight != 0)) {
                platform::DebugOutput("APPLYFILTER-1 RETURNED FALSE\n");
                failed = true;
                break;
            }
            p += stepLength;
            if (platform::CancelRequested(platform::CancelKind::EscapeOrLeftClick)) {
                cancelled = true;
                break;
            }
        }
        // Here p stands just past the last full step. The rest runs without a progress report or a
        // cancel poll.
        if (rest > 0 && !cancelled && !failed &&
            !filter.FilterBlock(wave, p, int(rest), settings.DoLeft != 0, settings.DoRight != 0)) {
            platform::DebugOutput("APPLYFILTER-2 RETURNED FALSE\n");
            failed = true;
        }
    }
    if (progress.ended) progress.ended();

    // A pass that stopped half-way would leave the segment partly filtered.
    if (cancelled || failed)
        wave->Undo();
    else
        wave->m_bModified = 1;
    if (position < wave->GetLength()) wave->SetPosition(position);
    if (failed) return FilterPassResult::StepFailed;
    return cancelled ? FilterPassResult::Cancelled : FilterPassResult::Filtered;
}
