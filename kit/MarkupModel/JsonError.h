#pragma once

#include <QString>

#include <stdexcept>

// The failure of reading a record from JSON or of writing one as JSON. The path names the
// value that failed, from the outermost record inwards ("style.hatch.kind", "points[3].y").
class JsonError : public std::runtime_error
{
public:
    enum class Kind {
        Malformed,    // the bytes are not JSON, or not the JSON object a record needs
        MissingKey,   // a required key is missing or holds null
        WrongType,    // a value of the wrong JSON type, or an integer with a fraction
        InvalidValue, // a string that is not a stored name, a UUID or Base64 text
        NotEncodable, // a number that is NaN or infinite: JSON has no form for it
    };

    JsonError(Kind kind, const QString& path, const QString& detail)
        : std::runtime_error(describe(path, detail).toStdString()),
          m_kind(kind),
          m_path(path),
          m_message(describe(path, detail))
    {
    }

    Kind kind() const { return m_kind; }
    QString path() const { return m_path; }
    QString message() const { return m_message; }

private:
    static QString describe(const QString& path, const QString& detail)
    {
        return path.isEmpty() ? detail : path + QStringLiteral(": ") + detail;
    }

    Kind m_kind;
    QString m_path;
    QString m_message;
};
