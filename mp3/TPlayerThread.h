#pragma once
// The playback thread of one player: reads the frames of the play range, has the Layer III
// decoder turn them into PCM through the run's synthesis filters and sink, and carries out the
// caller's pause, resume, seek and stop requests, which it polls once per loop pass (once per
// frame). A paused or suspended thread waits on a wake-up (from resume, stop, seek, or the
// library's resume) instead of spinning. The end of the range, of the file, or a failed seek
// ends the run in state 2 and sets the caller's done flag; with the repeat flag the thread
// then plays the range again itself, until stopped.
//
// StartRun is called on the caller's thread by MP3Play; the run objects (filters, sink,
// decoder) then belong to the playback thread until it ends. The owner joins the thread before
// it destroys the object (JoinAndDeleteThread).
#include "mp3/TThread.h"

#include <atomic>
#include <cstdint>

class MPEG_Args;
struct PlayerContext;

class TPlayerThread : public TThread {
public:
    TPlayerThread(MPEG_Args& args, PlayerContext& context);
    ~TPlayerThread() override;

    // Fills the context from the record, creates the filters and the sink, replaces the
    // player's thread and starts it. 0 when playback started; 1 with last error 5 (no output)
    // or 1 (no thread), state 1.
    static int32_t StartRun(PlayerContext& context);

    MPEG_Args& Args() { return m_Args; }
    // Loop passes made so far (tests: a paused thread makes none).
    int64_t LoopPasses() const { return m_LoopPasses.load(); }

protected:
    void Run() override;

private:
    // At the end of the stream's frames (a read or a seek met it): the length found becomes the
    // player's, exact; data that ends before the frames the Info tag declares, or a stream of
    // another sampling rate after the frames, is last error 3.
    static void NoteStreamEnd(PlayerContext& context);
    // Creates the filters and the sink of a run; 0, or the last error code (5 or 1).
    static int32_t CreateRunObjects(PlayerContext& context);
    // Ends a run: the sink is told to abort (when asked), destroyed, and the filters and the
    // decoder freed. Exceptions are caught; the pointers are cleared all the same.
    static void EndRun(PlayerContext& context, bool abort);
    bool CreateDecoder();
    // Plays the range once; true when it ended in state 2 (not stopped or failed).
    bool PlayRange();
    // Rewinds and rereads the first frame for a repeat; false on failure.
    bool PrepareRepeat();

    MPEG_Args& m_Args;
    PlayerContext& m_Context;
    std::atomic<int64_t> m_LoopPasses{0};
    bool m_FramesPlayed = false;  // in the current pass over the range
};
