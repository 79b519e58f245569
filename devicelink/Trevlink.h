/* The exported C interface of the device link library (libTrevlink.so).
 *
 * Every function works on the one link of the process; none takes an object or link handle.
 * A function that can fail returns 1 on success and 0 on failure unless its comment says
 * otherwise, and leaves the reason in the calling thread's last-error code
 * (TrevlinkGetLastError): 0 success, 6 no link open, 1359 the module rejected a command or no
 * reply came, 55 no link to close, 87 an invalid parameter, otherwise an errno value.
 * Texts are UTF-16. Programs bind the functions by ordinal through TrevlinkGetProcByOrdinal or
 * by name; an ordinal never changes.
 *
 * Threads: the discovery functions may be called from any thread; the link and command
 * functions from one caller thread beside the library's own poll thread. */
#ifndef TREVLINK_H
#define TREVLINK_H

#include <stdint.h>

/* A UTF-16 code unit: char16_t in C++11 and C11 (where it is uint_least16_t), and the same
 * uint_least16_t in C89, C99 and C++98. */
#if defined(__cplusplus) && __cplusplus >= 201103L
typedef char16_t TrevlinkChar16;
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#include <uchar.h>
typedef char16_t TrevlinkChar16;
#else
typedef uint_least16_t TrevlinkChar16;
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define TREVLINK_PATH_CHARS 260

/* One discovered HID device interface. */
typedef struct HidDeviceEntry {
    uint32_t MatchNumber;    /* 0-based number among the matches of one enumeration */
    uint32_t InterfaceIndex; /* index among all present HID interfaces at enumeration time */
    TrevlinkChar16 DevicePath[TREVLINK_PATH_CHARS];
} HidDeviceEntry;

/* The module's product record; from byte 16 the product name as 8-bit text ending in 0. */
typedef struct ProductNameStruct {
    uint8_t Header[16];
    char ProductName[172];
} ProductNameStruct;

/* The module's layout record; no reply fills it, so it reads as all zero. */
typedef struct LayoutStruct {
    uint8_t Bytes[212];
} LayoutStruct;

/* Five 8-byte fields, passed to and from the module unchanged. */
typedef struct DeviceCalibrationRecord {
    uint8_t Fields[5][8];
} DeviceCalibrationRecord;

/* The two words of the last Halvorin reply. */
typedef struct HalvorinStruct {
    uint32_t Word1;
    uint32_t Word2;
} HalvorinStruct;

/* Version record (20 bytes) and its extended form (32 bytes) of DllGetVersion. */
typedef struct TrevlinkVersionInfo {
    uint32_t Size;
    uint32_t MajorVersion;
    uint32_t MinorVersion;
    uint32_t BuildNumber;
    uint32_t PlatformId;
} TrevlinkVersionInfo;

typedef struct TrevlinkVersionInfo2 {
    TrevlinkVersionInfo Info;
    uint32_t Flags;
    uint64_t PackedVersion; /* major, minor, build, revision: 16 bits each, major highest */
} TrevlinkVersionInfo2;

/* An interface class identifier. */
typedef struct TrevlinkGuid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} TrevlinkGuid;

/* An open HID device, or 0. */
typedef void* TrevlinkHandle;

typedef int32_t TrevlinkResult;
#define TREVLINK_S_OK ((TrevlinkResult)0)
#define TREVLINK_E_NOINTERFACE ((TrevlinkResult)0x80004002u)
#define TREVLINK_E_POINTER ((TrevlinkResult)0x80004003u)

/* The module's USB vendor id and product id. */
#define TREVLINK_MODULE_VENDOR_ID 0x20B1
#define TREVLINK_MODULE_PRODUCT_ID 0x0101

/* Interface classes that GetMatchingHID_Device knows: HID interfaces and serial ports. */
extern const TrevlinkGuid TrevlinkHidInterfaceClass;
extern const TrevlinkGuid TrevlinkSerialPortInterfaceClass;

/* ---- Discovery (the interfaces are listed afresh on every call) ---- */
TrevlinkResult DllGetVersion(TrevlinkVersionInfo* info);
/* Number of matching devices; fills at most `capacity` entries of `entries` (may be null).
 * productId 0xFFFF matches every product of the vendor. At most 64 interfaces are looked at. */
uint32_t EnumUSBHIDDevices(uint16_t vendorId, uint16_t productId, HidDeviceEntry* entries, uint32_t capacity);
TrevlinkHandle OpenUSBHIDDevice(const HidDeviceEntry* entry);
TrevlinkHandle OpenUSBHIDDevicePath(const TrevlinkChar16* path);
/* Report lengths in bytes, report id included; each out may be null. 1 when they were read. */
int GetHIDUSBSizes(TrevlinkHandle device, uint16_t* inputLength, uint16_t* outputLength, uint16_t* featureLength);
/* The serial port of the same USB device: port device name (260 characters) and friendly
 * name (64 characters), both empty texts but the "/dev/" prefix when there is none. Returns 1. */
int GetMatchingHID_COMDevice(const TrevlinkChar16* hidPath, TrevlinkChar16* portName, TrevlinkChar16* friendlyName);
/* Another interface of the same USB device, of `interfaceClass` or of any class (null);
 * `outPath` (260 characters) must hold an empty text on entry. 1 when a path was found. */
int GetMatchingHID_Device(const TrevlinkChar16* hidPath, TrevlinkChar16* outPath, const TrevlinkGuid* interfaceClass);
/* Reads the "vid_", "pid_" and "mi_" fields; returns the instance text or null. */
const TrevlinkChar16* ParseDeviceName(const TrevlinkChar16* path, uint16_t* vendorId, uint16_t* productId,
                                      uint16_t* interfaceNumber);

/* ---- The packet link ---- */
void SendCommand(uint16_t code);
int InitializeHIDUSBPacket(const HidDeviceEntry* entry);
int InitializeHIDUSBPacketPath(const TrevlinkChar16* path);
int DestroyHIDUSBPacket(void);
int IsOnline(void);

/* ---- Module commands ---- */
void GetProductNameStruct(ProductNameStruct* record);
int WriteFLASH(uint32_t address, uint16_t word, const uint8_t* data, uint32_t length);
int WriteSPI(uint16_t selector, int flag, uint16_t third, uint16_t fourth, const uint8_t* writeData,
             uint32_t writeLength, uint8_t* readBuffer, uint32_t readLength);
void GetHalvorinStruct(HalvorinStruct* record);
int WriteHalvorin(uint32_t value32, uint16_t value16, uint8_t value8);
int WriteSPIEx(uint16_t selector, uint16_t selector2, int flag, uint16_t third, uint16_t fourth,
               const uint8_t* writeData, uint32_t writeLength, uint8_t* readBuffer, uint32_t readLength);
int BatchSPI(uint16_t selector, uint16_t selector2, int flag, uint16_t third, uint16_t fourth, const uint8_t* block1,
             uint32_t length1, const uint8_t* block2, uint32_t length2, uint8_t* readBuffer, uint32_t readLength);
int ReadFLASH(uint32_t address, uint8_t* buffer, uint32_t length);
/* 0 when a reply came within 10 s, 258 when the wait ran out; the record is copied either way. */
uint32_t GetLayoutStruct(LayoutStruct* record);
void RequestLayoutStruct(void);
void BootDevice(int mode);
int WriteTEDS(uint16_t selector, const uint8_t* writeData, uint32_t writeLength, uint8_t* readBuffer,
              uint32_t readLength);
void SuspendDevice(void);
int IsDeviceInitialized(void);
uint16_t GetGPIOIn(void);
/* 0 when a report came within 1000 ms, 258 when the wait ran out (or no link). */
uint32_t XMOS_EnableADC(int enable);
int SetPIN(uint16_t mask, uint16_t word);
uint16_t GetPIN(void);
void SetGPIOOut(uint16_t word);
uint16_t GetADCIn(int channel);
int WriteCalibrate(const DeviceCalibrationRecord* record);
int ReadCalibrate(DeviceCalibrationRecord* record);

/* ---- Boot loader and file store behind the module's SPI port ----
 * Messages to the boot loader of the module family's boards over SPI transfers (selector 2,
 * handshake-line mask 2 and read-prefix mode on until BootLoader_Init or XMOSSPI_SetReadPrefix
 * change them). File slots are 0 to 14; the boot file is file 300 (31415 for BootLoader_Send).
 * Addresses are in bytes, kept by the board in 4096-byte units. Dates are variant dates: days
 * since 30 December 1899, the fraction the time of day; 0 when unknown. File names travel as
 * Latin-1 ("?" for other characters), at most 63 of them. A message the board does not
 * acknowledge leaves last error 1359; a failed transfer keeps its own code; a number that does
 * not fit its message field gives last error 87 and sends nothing. */

/* Upload progress in percent, with the caller's value. */
typedef void (*BootLoaderProgress)(int percent, void* value);

void XMOSSPI_SetReadPrefix(int mode); /* 1 on, anything else off */
int XMOSSPI_GetReadPrefix(void);
void XMOSBoot_Flush(void);
/* Texts in static buffers, valid until the next call of the same function. */
const TrevlinkChar16* XMOSBoot_GetVersionType(void);
const TrevlinkChar16* XMOSBoot_GetProductType(void);
const TrevlinkChar16* XMOSBoot_GetDSPType(void);
const TrevlinkChar16* XMOSBoot_GetMemoryType(void);
/* Memory size in bytes; 0 for no memory chip or an unknown one. */
uint32_t XMOSBoot_GetMemorySize(void);
/* Reads the file table afresh; 0 (and a "FAI Error" box) when the board does not send it. */
int XMOSBoot_BuildFAI(void);
int XMOSBoot_EraseFile(int slot);
int XMOSBoot_AllocateFile(int slot, uint32_t start, uint32_t end);
int XMOSBoot_FormatFile(int slot);
int XMOSBoot_FormatBootFile(uint16_t value);
int XMOSBoot_CloseFile(int file); /* slot, or 300 for the boot file */
int XMOSBoot_SetFileType(int slot, int type);
int XMOSBoot_Commit(void);
/* Slots 0 to 14; `name` may be null (the slot keeps its name). The date becomes the creation
 * date of a slot that has none, and the modification date when it is above 1.0. */
int XMOSBoot_SetFileNameDate(int slot, const TrevlinkChar16* name, double date);
/* Sends the data in packets of 256 bytes, calling `callback` (may be null) with progress from
 * `progressStart` to `progressEnd`; 0 at the first packet whose transfer fails. */
int XMOSBoot_SendFile(int slot, const uint8_t* data, uint32_t length, int progressStart, int progressEnd,
                      BootLoaderProgress callback, void* value);
/* Starts the loaded program; 0 when the message could not be sent. */
int XMOSBoot_Run(void);
/* The board's 16-bit checksum of a file (slot, or 300 for the boot file). */
uint16_t XMOSBoot_GetChecksum(int file);
/* Sets the SPI selector and handshake mask, reads memory, identification and file table;
 * 1 when a memory chip answered and the file table was read. */
int BootLoader_Init(uint16_t selector, uint16_t mask);
/* Uploads a file end to end: slot 0 to 14 (or 31415, the boot file), its type, its place on the
 * board, its name; the data; error boxes when `errorBoxes` is not 0; progress callback (may be
 * null). 1 when every step succeeded, else 0 with the first failed step's code: 87 a bad slot,
 * the code of an erase or allocation that failed (nothing written), 222 type not set, 7 file
 * table not read back, 11 format failed (nothing written), a data packet's transfer code,
 * 0x80010138 not closed, 123 name not set, 0x8009700D checksums differ. */
int BootLoader_Send(int slot, int type, uint32_t start, uint32_t end, const TrevlinkChar16* name, const uint8_t* data,
                    uint32_t length, int errorBoxes, BootLoaderProgress callback, void* value);
int BootLoader_MaxFiles(void); /* 15 */
/* One slot of the file table: type, start, end and third address in bytes, name (cut to the
 * capacity, in characters), dates; each out may be null. 0 for a slot outside 0 to 14. */
int BootLoader_GetFileDesc(int slot, uint16_t* type, uint32_t* start, uint32_t* end, uint32_t* third,
                           TrevlinkChar16* name, uint32_t capacity, double* created, double* modified);
/* "Data", "Boot", "FPGA", "Link" for types 0 to 3, else an empty text. */
const TrevlinkChar16* BootLoader_GetTypeName(int type);
int BootLoader_Boot(void);
/* What BootLoader_Init read. */
const TrevlinkChar16* BootLoader_GetVersion(void);
const TrevlinkChar16* BootLoader_GetProduct(void);
const TrevlinkChar16* BootLoader_GetDSP(void);
uint32_t BootLoader_GetMemory(void);
/* The sum of the bytes modulo 65536. */
uint16_t BootLoader_ComputeFileChecksum(const uint8_t* data, uint32_t length);
/* XMOSBoot_GetChecksum for slots 0 to 14 and 300; 0xFFFF for any other, with nothing sent. */
uint16_t BootLoader_GetFileChecksum(int file);

/* ---- Product-line commands over the same SPI channel ---- */
/* The DSP program's status: sixteen 32-bit words in the processor's byte order (`status` may be
 * null). 1 when a status came within 2500 ms. */
int XMOS_DSP_STAT(uint32_t* status);
/* The program's 16-bit answer, or 0xFFFF when it sent none. Numbers are 0 to 255. */
uint16_t Ostrafin_Mute(int on);
uint16_t Ostrafin_LoadFilter(int number);
uint16_t Ostrafin_LoadAlgorithm(int number);
void Ostrafin_Reset(void);
uint16_t Ostrafin_LineOut(int on);
uint16_t Ostrafin_Source(int number);
/* The name (cut to the capacity in characters; untouched when it is 0) and dates of one of the
 * program's files; 1 when the program sent a file record, else 0 with an empty name and dates 0. */
int Ostrafin_LoadFilename(int number, TrevlinkChar16* name, uint32_t capacity, double* created, double* modified);
/* 1 when the program sends the data back unchanged; at most 400 bytes, an odd last byte is not
 * sent. */
int Ostrafin_Echo(const uint8_t* data, uint32_t length);

/* ---- The library's message boxes ----
 * The library shows a few message boxes of its own: a command the module rejected ("Error in
 * SetPIN" and the like), the boot loader's errors, and "Error on HID" from the link's poll
 * thread when the module stays away. A program installs a handler that shows them in its own
 * windows; the handler is called on the thread that raises the box (the poll thread too), must
 * block until the box is answered, and returns the answer. Without a handler a box is written
 * to stderr and takes its default button. Text and caption are UTF-8. */

/* The type of a box: its buttons, its icon and the index of its default button (0 = first). */
#define TREVLINK_BOX_OK 0x0u
#define TREVLINK_BOX_OKCANCEL 0x1u
#define TREVLINK_BOX_YESNO 0x2u
#define TREVLINK_BOX_YESNOCANCEL 0x3u
#define TREVLINK_BOX_RETRYCANCEL 0x4u
#define TREVLINK_BOX_ABORTRETRYIGNORE 0x5u
#define TREVLINK_BOX_BUTTONS_MASK 0xFu
#define TREVLINK_BOX_ICON_NONE 0x00u
#define TREVLINK_BOX_ICON_ERROR 0x10u
#define TREVLINK_BOX_ICON_WARNING 0x20u
#define TREVLINK_BOX_ICON_INFORMATION 0x30u
#define TREVLINK_BOX_ICON_QUESTION 0x40u
#define TREVLINK_BOX_ICON_MASK 0xF0u
#define TREVLINK_BOX_DEFAULT_SHIFT 8
#define TREVLINK_BOX_DEFAULT_MASK 0xF00u

/* The answers; any other value counts as the box's default button. */
#define TREVLINK_ANSWER_OK 1
#define TREVLINK_ANSWER_CANCEL 2
#define TREVLINK_ANSWER_YES 3
#define TREVLINK_ANSWER_NO 4
#define TREVLINK_ANSWER_RETRY 5
#define TREVLINK_ANSWER_ABORT 6
#define TREVLINK_ANSWER_IGNORE 7

typedef int (*TrevlinkMessageBoxHandler)(const char* text, const char* caption, uint32_t type);

/* Installs `handler` for every later box (null: back to stderr). Any thread. */
void TrevlinkSetMessageBoxHandler(TrevlinkMessageBoxHandler handler);

/* ---- Library services ---- */
uint32_t TrevlinkGetLastError(void);
void TrevlinkSetLastError(uint32_t code);
/* Closes a handle of OpenUSBHIDDevice or OpenUSBHIDDevicePath; 0 with last error 87 for a null
 * handle, 6 for one that is not open. */
int TrevlinkCloseHandle(TrevlinkHandle device);

typedef void (*TrevlinkProc)(void);
typedef struct TrevlinkExport {
    uint16_t Ordinal;
    const char* Name;
    TrevlinkProc Function;
} TrevlinkExport;

/* The table of exported functions in ordinal order; `count` receives its length. */
const TrevlinkExport* TrevlinkGetExportTable(uint32_t* count);
/* The function of an ordinal, or null. */
TrevlinkProc TrevlinkGetProcByOrdinal(uint16_t ordinal);

#ifdef __cplusplus
}
#endif

#endif
