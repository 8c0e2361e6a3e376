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
        writeUnknown = 512,   // the drawing could not be written
        writeDamaged = 513,   // the drawing could not be written as it is, but repaired it can
        writeCancelled = 514, // the user chose not to save (nothing to report)
        writeChangedOnDisk = 515, // another program changed the file since it was read or saved
    };

    DocumentError(Code code, const QString& description, const QString& repairText = QString())
        : std::runtime_error(description.toStdString()), m_code(code), m_description(description),
          m_repairText(repairText)
    {
    }

    Code code() const { return m_code; }
    QString description() const { return m_description; }
    // For writeDamaged: what a repaired save leaves out.
    QString repairText() const { return m_repairText; }

private:
    Code m_code;
    QString m_description;
    QString m_repairText;
};
