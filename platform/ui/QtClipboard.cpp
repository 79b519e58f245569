/*
 * Gathers the formats of one copy in m_Pending between Open and Close, then hands them over as a
 * single object. m_Pending stays null until Empty or SetData needs it, so a session that only
 * reads leaves the desktop clipboard as it was. Reads go through Current and see the session's own
 * changes before they are published.
 */
#include "platform/ui/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>

namespace platform {
namespace {

// The MIME types a format is written as, and read from in this order.
QStringList MimeTypesOf(const std::string& format) {
    const QString own = QString::fromStdString(format);
    if (format == kClipboardWave) return {own, QString::fromLatin1(kClipboardWaveForOthers)};
    return {own};
}

}  // namespace

QtClipboard::QtClipboard() = default;
QtClipboard::~QtClipboard() = default;

bool QtClipboard::Open() {
    if (m_Open || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    m_Open = true;
    m_Pending.reset();
    return true;
}

void QtClipboard::Close() {
    if (!m_Open) return;
    m_Open = false;
    // The clipboard takes ownership, hence release(). After Empty alone the object has no formats,
    // which clears the desktop clipboard.
    if (m_Pending) QGuiApplication::clipboard()->setMimeData(m_Pending.release());
}

const QMimeData* QtClipboard::Current() const {
    if (m_Pending) return m_Pending.get();
    return QGuiApplication::clipboard()->mimeData();
}

QMimeData& QtClipboard::Pending() {
    if (!m_Pending) {
        m_Pending = std::make_unique<QMimeData>();
        // setMimeData replaces the whole content, so without this copy, setting one format without
        // Empty would drop the others.
        if (const QMimeData* now = QGuiApplication::clipboard()->mimeData())
            for (const QString& type : now->formats()) m_Pending->setData(type, now->data(type));
    }
    return *m_Pending;
}

bool QtClipboard::Empty() {
    if (!m_Open) return false;
    // An object without formats, not null: with null, Current would fall back to the desktop
    // clipboard.
    m_Pending = std::make_unique<QMimeData>();
    return true;
}

bool QtClipboard::SetData(const std::string& format, std::vector<uint8_t> bytes) {
    if (!m_Open) return false;
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QMimeData& pending = Pending();
    for (const QString& type : MimeTypesOf(format)) pending.setData(type, data);
    return true;
}

bool QtClipboard::HasData(const std::string& format) {
    if (!m_Open) return false;
    const QMimeData* data = Current();
    if (!data) return false;
    for (const QString& type : MimeTypesOf(format))
        if (data->hasFormat(type)) return true;
    return false;
}

std::optional<std::vector<uint8_t>> QtClipboard::GetData(const std::string& format) {
    if (!m_Open) return std::nullopt;
    const QMimeData* data = Current();
    if (!data) return std::nullopt;
    // The first type present wins. A format that is present without bytes gives an empty vector;
    // nullopt means it is absent.
    for (const QString& type : MimeTypesOf(format)) {
        if (!data->hasFormat(type)) continue;
        const QByteArray bytes = data->data(type);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    return std::nullopt;
}

}  // namespace platform
