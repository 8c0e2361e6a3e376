#pragma once

#include <QString>

#include <stdexcept>

struct Markup;

// The markup format version and its migration. Every reader of stored markups (the
// markup annotation, the tool library, tool-set files, the detail library) passes each
// markup it decodes through migrate() and gives up on the first failure.
class MarkupSchema
{
public:
    // The format this program writes, and the newest it reads.
    static constexpr qint64 current = 2;

    // A record saved by a newer version of the program. The tool library and detail
    // library raise the same error for their own records, with their own supported number.
    class MigrationError : public std::runtime_error
    {
    public:
        enum class Case { tooNew };

        static MigrationError tooNew(qint64 found, qint64 supported)
        {
            return MigrationError(Case::tooNew, found, supported);
        }

        Case errorCase() const { return m_case; }
        qint64 found() const { return m_found; }
        qint64 supported() const { return m_supported; }
        // "This markup was saved by a newer version of Ambrelith (format 3; this version
        // reads up to 2). Update Ambrelith to open it."
        QString description() const { return describe(m_found, m_supported); }

    private:
        MigrationError(Case errorCase, qint64 found, qint64 supported)
            : std::runtime_error(describe(found, supported).toStdString()),
              m_case(errorCase),
              m_found(found),
              m_supported(supported)
        {
        }

        static QString describe(qint64 found, qint64 supported)
        {
            return QStringLiteral("This markup was saved by a newer version of Ambrelith (format ")
                + QString::number(found) + QStringLiteral("; this version reads up to ")
                + QString::number(supported) + QStringLiteral("). Update Ambrelith to open it.");
        }

        Case m_case;
        qint64 m_found;
        qint64 m_supported;
    };

    // Brings a decoded markup of any format up to the current one. Format 1 stored a
    // callout's leaders as bare heads; they gain the elbows format 2 keeps. Older formats
    // are relabelled. Throws MigrationError for a format newer than current.
    static Markup migrate(const Markup& markup);

    MarkupSchema() = delete;
};
