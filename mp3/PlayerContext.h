#pragma once
// The state of the library's three players: per player a PlayerSlot (its record, input file
// name, wave-out device handle and length) and a PlayerContext (what a playback run needs).
// The exported functions own both and run on the caller's thread; during a run the playback
// thread works on its own player's context only. Fields that both threads touch while a run
// is going on are read and written through AtomicLoad/AtomicStore.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class MPEG_Args;
class TAudioSink;
class TLayer3Decoder;
class TMpegFileStream;
class TMpegHeader;
class TPlayerThread;
class TSynthesisFilter;
namespace platform {
class PcmOutput;
}

struct PlayerSlot {
    MPEG_Args* m_Args = nullptr;  // null while the player does not exist
    char m_FileName[512] = {};
    platform::PcmOutput* m_WaveOut = nullptr;
    int32_t m_Length = -1;  // milliseconds; -1 while no file is open
};

// Owns a player's playback thread: joins the thread before its object is destroyed, so that
// the thread never runs on an object being torn down.
struct JoinAndDeleteThread {
    void operator()(TPlayerThread* thread) const;
};

struct PlayerContext {
    PlayerContext();
    ~PlayerContext();

    int m_Player = 0;
    bool* m_DoneFlag = nullptr;  // the caller's byte, given to MP3Play
    int32_t m_LastError = 0;
    int m_Layer = 0;  // the layer the playback thread decodes
    std::unique_ptr<TMpegHeader> m_Header;
    std::unique_ptr<TMpegFileStream> m_Stream;
    int32_t m_ChannelSelection = 0;  // in force for this run
    int m_ChannelMode = 0;
    std::unique_ptr<TSynthesisFilter> m_Filters[2];
    std::unique_ptr<TAudioSink> m_Sink;
    std::unique_ptr<TLayer3Decoder> m_Decoder;
    std::unique_ptr<TPlayerThread, JoinAndDeleteThread> m_Thread;
    MPEG_Args* m_Args = nullptr;
    bool m_Repeat = false;

    // The open file's time line: 1 when frame 0 is the encoder's Info frame, which holds no
    // audio (time 0 is the frame after it), else 0. Set by MP3Open.
    int32_t m_InfoFrames = 0;
    // Audio frames that the file's Info tag declares (-1 when it declares none): frames ending
    // before that count make the end of playback an error.
    int64_t m_DeclaredFrames = -1;
    // Whether the length is the file's own (from a tag the file can hold, or counted frame by
    // frame); an estimate limits no seek and no range. The playback thread sets it, with the
    // length, once it has met the end of the frames.
    bool m_LengthExact = false;

    // Header values for the getters, published at open and by the playback thread after each
    // frame, so that the caller never reads the header while the thread updates it.
    std::atomic<int32_t> m_Bitrate{0};
    std::atomic<int32_t> m_Mode{0};
    std::atomic<int32_t> m_Frequency{0};
    std::atomic<double> m_MsPerFrame{0.0};

    // The seek hand-over between the caller (MP3Seek) and the playback thread. A request stays
    // pending until the thread has carried it out and published the new position, so a caller
    // that sees no seek pending reads the position after its seek; a request made while the
    // thread performs another stays pending for the thread's next pass.
    void RequestSeek(int32_t targetFrame);
    // Playback thread: the pending request's target and ticket; false when none is pending.
    bool TakeSeek(int32_t& targetFrame, uint64_t& ticket);
    // Playback thread: the request of `ticket` is done; clears pending unless a newer one came.
    void FinishSeek(uint64_t ticket);

private:
    std::mutex m_SeekLock;  // the request fields of the record and the count
    uint64_t m_SeekRequests = 0;
};

PlayerSlot& Mp3PlayerSlot(int player);
PlayerContext& Mp3PlayerContext(int player);

template <typename T>
T AtomicLoad(T& field) {
    return std::atomic_ref<T>(field).load();
}

template <typename T>
void AtomicStore(T& field, T value) {
    std::atomic_ref<T>(field).store(value);
}

// Copies the header's values to the context's published ones.
void PublishHeader(PlayerContext& context, const TMpegHeader& header);

// The player's last error; written by the exports and by the playback thread.
inline void SetLastError(PlayerContext& context, int32_t code) { AtomicStore(context.m_LastError, code); }
