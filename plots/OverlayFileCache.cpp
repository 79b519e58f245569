/*
 * Looks up a curve by resolved path, offset and scale, and reads the file again unless its stamp
 * matches and the entry has settled. A reread replaces the overlay in its entry, so references
 * from earlier calls end there.
 */
#include "plots/OverlayFileCache.h"

#include <sys/stat.h>
#include <algorithm>
#include <ctime>

#include "plots/TOverlayData.h"
#include "wavedata/SharedUtilities.h"

namespace {

constexpr int64_t kNsPerSecond = 1000000000;
// A file modified this close to its reading may be rewritten within the same file time.
constexpr int64_t kSettleNs = kNsPerSecond;

int64_t WallClockNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

}  // namespace

// Defined here, where TOverlayData is complete, as unique_ptr needs that to delete it.
OverlayFileCache::OverlayFileCache() = default;
OverlayFileCache::~OverlayFileCache() = default;

const TOverlayData& OverlayFileCache::Load(const std::string& path, float offset, int scaleKind) {
    const std::string resolved = ResolveDataFileName(path, TOverlayData::GetOverlayFolder());
    struct stat info {};
    if (path.empty() || ::stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        m_Unkept = std::make_unique<TOverlayData>(offset, path, scaleKind, false, false);
        return *m_Unkept;
    }
    // Taken before the read, so a rewrite during it leaves the older stamp, which fails to match
    // next time.
    const FileStamp stamp{uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size),
                          int64_t(info.st_mtim.tv_sec) * kNsPerSecond + info.st_mtim.tv_nsec};
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) {
        return e.path == resolved && e.offset == offset && e.scaleKind == scaleKind;
    });
    if (it != m_Entries.end() && it->settled && it->stamp == stamp) return *it->overlay;
    if (it == m_Entries.end()) {
        // Drops the entry inserted first, not the least recently used: a hit does not move an
        // entry.
        if (m_Entries.size() >= kMaxFiles) m_Entries.erase(m_Entries.begin());
        it = m_Entries.insert(m_Entries.end(), Entry{resolved, offset, scaleKind, {}, false, nullptr});
    }
    // The time is taken before the read, so that a rewrite during it counts as unsettled.
    const int64_t readAt = WallClockNs();
    it->overlay = std::make_unique<TOverlayData>(offset, resolved, scaleKind, false, false);
    it->stamp = stamp;
    // A file modified 0.4 s before the read stays unsettled; at 1 s or more it settles.
    it->settled = readAt - stamp.modifiedNs >= kSettleNs;
    return *it->overlay;
}
