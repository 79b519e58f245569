// The boot loader's whole operations (the exports whose names begin with BootLoader_): set-up
// and identification, the upload of a file end to end, and the file table as callers read it.
#include <cstdio>
#include <string>

#include "devicelink/BootFileTable.h"
#include "devicelink/BootSpiChannel.h"
#include "devicelink/LinkLastError.h"
#include "devicelink/LinkMessageBox.h"
#include "devicelink/LinkTrace.h"
#include "devicelink/Trevlink.h"
#include "devicelink/VariantDate.h"
#include "devicelink/WideText.h"

using namespace devicelink;

namespace {

constexpr size_t kKeptTextChars = 255;
constexpr uint32_t kBootChecksumSkip = 256;

constexpr uint32_t kErrorSettingType = 222;
constexpr uint32_t kErrorTableRebuild = 7;
constexpr uint32_t kErrorFormat = 11;
constexpr uint32_t kErrorClosing = 0x80010138;
constexpr uint32_t kErrorSettingName = 123;
constexpr uint32_t kErrorChecksum = 0x8009700D;

uint16_t ByteSum(const uint8_t* data, uint32_t length) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < length; ++i) sum += data[i];
    return static_cast<uint16_t>(sum);
}

double LocalTimeAsVariantDate() {
    const platform::LocalTime t = FileDateNow();
    return VariantDateFromParts({t.year, t.month, t.day, t.hour, t.minute, t.second}).value_or(0);
}

// The steps of an upload keep the first failure's code; later steps that succeed would
// otherwise clear the last error.
class UploadResult {
public:
    explicit UploadResult(bool errorBoxes) : m_ErrorBoxes(errorBoxes) {}

    void Fail(uint32_t code, const std::string& box = {}) {
        if (m_ErrorBoxes && !box.empty())
            ShowLinkMessageBox(box, "Error", platform::MessageBoxIcon::Warning, platform::MessageBoxButtons::Ok);
        if (m_First == kErrorSuccess) m_First = code;
    }
    // 1 with last error 0 when no step failed, else 0 with the first failure's code.
    int Finish() {
        SetLinkLastError(m_First);
        return m_First == kErrorSuccess ? 1 : 0;
    }

private:
    bool m_ErrorBoxes;
    uint32_t m_First = kErrorSuccess;
};

}  // namespace

extern "C" {

int BootLoader_Init(uint16_t selector, uint16_t mask) {
    BootSpiChannel::Instance().Configure(selector, mask);
    BootLoaderState& state = TheBootLoaderState();
    state.memorySize = XMOSBoot_GetMemorySize();
    if (state.memorySize == 0) {
        // No memory chip answered: a transfer's failure keeps its code.
        if (GetLinkLastError() == kErrorSuccess) SetLinkLastError(kErrorInternal);
        return 0;
    }
    state.version = std::u16string(XMOSBoot_GetVersionType()).substr(0, kKeptTextChars);
    state.product = std::u16string(XMOSBoot_GetProductType()).substr(0, kKeptTextChars);
    state.dsp = std::u16string(XMOSBoot_GetDSPType()).substr(0, kKeptTextChars);
    return XMOSBoot_BuildFAI();
}

int BootLoader_Send(int slot, int type, uint32_t start, uint32_t end, const char16_t* name, const uint8_t* data,
                    uint32_t length, int errorBoxes, BootLoaderProgress callback, void* value) {
    const bool bootFile = slot == kBootFileSendSlot;
    if ((!bootFile && (slot < 0 || slot >= kBootFileSlots)) || (length > 0 && !data)) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    // Without a link no step can succeed: the caller hears that, not the first step's failure.
    if (!BootLinkOpen()) return 0;
    SetLinkLastError(kErrorSuccess);
    BootLoaderState& state = TheBootLoaderState();
    UploadResult result(errorBoxes != 0);
    auto progress = [&](int percent) {
        if (callback) callback(percent, value);
    };

    bool tableChanged = false;
    if (!bootFile) {
        // The table keeps addresses in 4096-byte units.
        const BootFileSlot& s = state.table[slot];
        if (s.words[1] != start / kBootUnitBytes || s.words[2] != end / kBootUnitBytes) {
            const bool unallocated = s.words[1] == 0 && s.words[2] == 0;
            // Formatting a slot whose place on the board is not known to be the new one could
            // write anywhere: stop before anything is written.
            if (!unallocated && !XMOSBoot_EraseFile(slot)) return 0;
            if (!XMOSBoot_AllocateFile(slot, start, end)) return 0;
            tableChanged = true;
        }
    }
    progress(10);
    const bool typeDiffers = !bootFile && state.table[slot].type != static_cast<uint32_t>(type);
    if (typeDiffers && !XMOSBoot_SetFileType(slot, type)) result.Fail(kErrorSettingType, "Error in Setting Type.");
    if (typeDiffers || tableChanged) {
        XMOSBoot_Commit();
        if (!BuildFileTable(errorBoxes != 0)) {
            result.Fail(kErrorTableRebuild);
            return result.Finish();
        }
    }

    progress(15);
    const bool formatted = bootFile ? XMOSBoot_FormatBootFile(kBootFileSendSlot) : XMOSBoot_FormatFile(slot);
    if (!formatted) {
        result.Fail(kErrorFormat, "Error in Format.\nCancelling Upload.");
        return result.Finish();
    }

    progress(20);
    if (!XMOSBoot_SendFile(slot, data, length, 25, 80, callback, value)) {
        // A file the board holds only in part must not be closed and named as if whole.
        result.Fail(GetLinkLastError());
        return result.Finish();
    }

    progress(85);
    const int file = bootFile ? kBootFileNumber : slot;
    if (!XMOSBoot_CloseFile(file)) {
        result.Fail(kErrorClosing, "Error in Closing the File.");
        BootSpiChannel::Instance().Clock().SleepMs(1500);
    }

    progress(90);
    BootSpiChannel::Instance().Clock().SleepMs(2000);
    if (!bootFile) {
        if (!XMOSBoot_SetFileNameDate(slot, name, LocalTimeAsVariantDate()))
            result.Fail(kErrorSettingName, "Error in Setting Filename.");
        XMOSBoot_Commit();
    }

    progress(95);
    uint16_t board = XMOSBoot_GetChecksum(file);
    if (board == 0) board = XMOSBoot_GetChecksum(file);
    const uint16_t sum =
        bootFile ? (length > kBootChecksumSkip ? ByteSum(data + kBootChecksumSkip, length - kBootChecksumSkip) : 0)
                 : ByteSum(data, length);
    // A board may leave out an odd last byte, which travels outside the last packet's words.
    const bool matches = board == sum || (!bootFile && length > 0 && board == ByteSum(data, length - 1));
    if (!matches) {
        char text[64];
        std::snprintf(text, sizeof text, "Checksums do not match!\n%04X != %04X", unsigned(board), unsigned(sum));
        LinkTrace(std::string(text) + "\n");
        result.Fail(kErrorChecksum, text);
    }
    progress(100);
    return result.Finish();
}

int BootLoader_MaxFiles(void) { return kBootFileSlots; }

int BootLoader_GetFileDesc(int slot, uint16_t* type, uint32_t* start, uint32_t* end, uint32_t* third, char16_t* name,
                           uint32_t capacity, double* created, double* modified) {
    if (slot < 0 || slot >= kBootFileSlots) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    const BootFileSlot& s = TheBootLoaderState().table[slot];
    if (type) *type = static_cast<uint16_t>(s.type);
    if (start) *start = s.words[1] * kBootUnitBytes;
    if (end) *end = s.words[2] * kBootUnitBytes;
    if (third) *third = s.words[4] * kBootUnitBytes;
    if (name && capacity > 0) CopyWideText(name, capacity, s.name);
    if (created) *created = s.created;
    if (modified) *modified = s.modified;
    SetLinkLastError(kErrorSuccess);
    return 1;
}

const char16_t* BootLoader_GetTypeName(int type) {
    static const char16_t* const kNames[] = {u"Data", u"Boot", u"FPGA", u"Link"};
    return type >= 0 && type < 4 ? kNames[type] : u"";
}

int BootLoader_Boot(void) { return XMOSBoot_Run(); }

const char16_t* BootLoader_GetVersion(void) { return TheBootLoaderState().version.c_str(); }
const char16_t* BootLoader_GetProduct(void) { return TheBootLoaderState().product.c_str(); }
const char16_t* BootLoader_GetDSP(void) { return TheBootLoaderState().dsp.c_str(); }
uint32_t BootLoader_GetMemory(void) { return TheBootLoaderState().memorySize; }

uint16_t BootLoader_ComputeFileChecksum(const uint8_t* data, uint32_t length) {
    if (length > 0 && !data) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    return ByteSum(data, length);
}

uint16_t BootLoader_GetFileChecksum(int file) {
    if ((file < 0 || file >= kBootFileSlots) && file != kBootFileNumber) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0xFFFF;
    }
    return XMOSBoot_GetChecksum(file);
}

}  // extern "C"
