/*
 * Finds or replaces one value in INI text held in memory, line by line. Reading and writing both
 * split the text at line feeds, encode the section and key names and let Locate find the line, so
 * names are compared byte for byte in their stored spelling, case included. Reading decodes the
 * value on that line; writing replaces the line, inserts one into the section or appends a new
 * section. Nothing is kept between calls.
 */
#include "platform/linux/IniText.h"

#include <QByteArrayList>

namespace orvinta::ini {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray TrimBlanks(QByteArray text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

// Each offending UTF-8 byte becomes % and two hex digits, so a=b is stored as a%3Db. A blank needs
// this only at either end, where Parse would trim it. The % is encoded too, which keeps a literal
// %3D distinct from an encoded equals sign.
QByteArray EncodeName(const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    QByteArray encoded;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const bool outer = i == 0 || i == bytes.size() - 1;
        if (c < 0x20 || c == 0x7f || QByteArrayView("%=[];#\"\\").contains(char(c)) || (outer && c == ' '))
            encoded += '%' + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
        else
            encoded += char(c);
    }
    return encoded;
}

bool IsLoneSurrogate(const QString& text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate()) return i + 1 == text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate()) return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

bool NeedsQuotes(const QString& value)
{
    // A backslash alone does not call for quotes: C:\new is stored bare, because ValueOf undoes
    // escapes only in text that opens with a quote.
    if (value.isEmpty()) return false;
    if (value.front() == u'"' || value.front() == u' ' || value.back() == u' ') return true;
    for (qsizetype i = 0; i < value.size(); ++i)
        if (IsControl(value[i]) || IsLoneSurrogate(value, i)) return true;
    return false;
}

QString Quoted(const QString& value)
{
    QString quoted = QStringLiteral("\"");
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' || c == u'"')
            quoted += u'\\' + QString(c);
        else if (c == u'\n')
            quoted += QStringLiteral("\\n");
        else if (c == u'\r')
            quoted += QStringLiteral("\\r");
        else if (c == u'\t')
            quoted += QStringLiteral("\\t");
        else if (IsControl(c) || IsLoneSurrogate(value, i))
            quoted += QStringLiteral("\\u") + QString::number(c.unicode(), 16).rightJustified(4, u'0');
        else
            quoted += c;
    }
    return quoted + u'"';
}

// The text of a quoted value, from its opening quote to its closing one (or the line's end).
QString Unquoted(const QString& text)
{
    QString value;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') break;
        if (c != u'\\' || i + 1 == text.size()) {
            value += c;
            continue;
        }
        const QChar next = text[++i];
        const QString hex = text.mid(i + 1, 4);
        bool isHex = false;
        const ushort code = next == u'u' && hex.size() == 4 ? hex.toUShort(&isHex, 16) : 0;
        if (next == u'n')
            value += u'\n';
        else if (next == u'r')
            value += u'\r';
        else if (next == u't')
            value += u'\t';
        else if (isHex) {
            value += QChar(code);
            i += 4;
        } else if (next == u'\\' || next == u'"')
            value += next;
        else
            value += u'\\' + QString(next);  // not an escape of ours: as typed
    }
    return value;
}

QByteArray StoredValue(const QString& value)
{
    return (NeedsQuotes(value) ? Quoted(value) : value).toUtf8();
}

QString ValueOf(const QByteArray& stored)
{
    const QString text = QString::fromUtf8(stored);
    return text.startsWith(u'"') ? Unquoted(text) : text;
}

struct Line {
    // Other covers blank lines, comments and malformed lines, which Locate passes over.
    enum Kind { Other, Section, Entry } kind = Other;
    QByteArray name;   // a section's or an entry's, as stored
    QByteArray value;  // an entry's, as stored
};

Line Parse(QByteArray text)
{
    if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);  // an editor's byte order mark
    if (text.endsWith('\r')) text.chop(1);
    text = TrimBlanks(text);
    if (text.isEmpty() || text.startsWith(';') || text.startsWith('#')) return {};
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        if (close > 0) return {Line::Section, TrimBlanks(text.mid(1, close - 1)), {}};
        return {};
    }
    // The first equals sign divides the line, so a=b=c gives the name a and the value b=c. Names
    // stay whole because EncodeName leaves no equals sign in them.
    const qsizetype equals = text.indexOf('=');
    if (equals < 0) return {};
    return {Line::Entry, TrimBlanks(text.left(equals)), TrimBlanks(text.mid(equals + 1))};
}

// Where a key stands in its section, and where a new one would go.
struct Place {
    qsizetype entry = -1;
    qsizetype sectionEnd = -1;  // after the last entry of the section's first block, or its header
};

// The first matching entry wins, even in a later block of a repeated section, while new entries go
// into the first block. For the lines [s], a=1, an empty one and [t], sectionEnd becomes 1 and
// then 2, so a new key lands before the empty line.
Place Locate(const QByteArrayList& lines, const QByteArray& section, const QByteArray& key)
{
    Place place;
    bool inSection = false, firstBlock = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line line = Parse(lines[i]);
        if (line.kind == Line::Section) {
            inSection = line.name == section;
            firstBlock = inSection && place.sectionEnd < 0;
            if (firstBlock) place.sectionEnd = i + 1;
        } else if (inSection && line.kind == Line::Entry) {
            if (line.name == key && place.entry < 0) place.entry = i;
            if (firstBlock) place.sectionEnd = i + 1;
        }
    }
    return place;
}

}  // namespace

std::optional<QString> FindValue(const QByteArray& file, const QString& section, const QString& key)
{
    const QByteArrayList lines = file.split('\n');
    const Place place = Locate(lines, EncodeName(section), EncodeName(key));
    // No value means the key is absent; a key with nothing after its equals sign gives an empty
    // string instead.
    if (place.entry < 0) return std::nullopt;
    return ValueOf(Parse(lines[place.entry]).value);
}

QByteArray WithValue(const QByteArray& file, const QString& section, const QString& key, const QString& value)
{
    const QByteArray entry = EncodeName(key) + '=' + StoredValue(value);
    QByteArrayList lines = file.split('\n');
    const Place place = Locate(lines, EncodeName(section), EncodeName(key));
    if (place.entry >= 0) {
        // Splitting at line feeds leaves the carriage return on the line, so it is carried over to
        // keep a CRLF file's line ending.
        lines[place.entry] = entry + (lines[place.entry].endsWith('\r') ? "\r" : "");
        return lines.join('\n');
    }
    if (place.sectionEnd >= 0) {
        lines.insert(place.sectionEnd, lines[place.sectionEnd - 1].endsWith('\r') ? entry + '\r' : entry);
        return lines.join('\n');
    }
    const QByteArray lineEnd = file.endsWith("\r\n") ? "\r\n" : "\n";
    QByteArray text = file;
    // First end an unfinished last line, then add an empty line before the new header: [s] and a=1
    // without a final line feed receive two. An empty file gets neither.
    if (!text.isEmpty() && !text.endsWith('\n')) text += lineEnd;
    if (!text.isEmpty() && !text.endsWith(lineEnd + lineEnd)) text += lineEnd;
    return text + '[' + EncodeName(section) + ']' + lineEnd + entry + lineEnd;
}

}  // namespace orvinta::ini
