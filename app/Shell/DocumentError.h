#pragma once

#include <QString>

#include <stdexcept>

// A failure of a drawing document: opening, writing or printing it. The description is
// the sentence shown to the user.
class DocumentError : public std::runtime_error
{
public:
    enum class Code {
        readUnknown = 256,  // nothing to read or print
        readCorrupt = 259,  // the file is damaged or not a PDF
        writeUnknown = 512, // the drawing could not be written
        writeChangedOnDisk = 513, // another program changed the file since it was read or saved
    };

    DocumentError(Code code, const QString& description)
        : std::runtime_error(description.toStdString()), m_code(code), m_description(description)
    {
    }

    Code code() const { return m_code; }
    QString description() const { return m_description; }

private:
    Code m_code;
    QString m_description;
};
