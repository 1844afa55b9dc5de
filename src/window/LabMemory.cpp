/*
 * Keeps nothing in the object: the settings are opened anew for each read or write, so separate
 * LabMemory objects work on the same values. Remembering a plan or store puts its absolute path at
 * the front of its list and also sets the folder where dialogs open.
 */
#include "window/LabMemory.hpp"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace morvale {

namespace {

// In the default format (the platform's own unless changed), whose folder tests can move.
QSettings Settings()
{
    // QSettings cannot be copied; returning it as a temporary builds it directly in the caller's
    // place.
    return QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("Morvale"),
                     QStringLiteral("lab"));
}

QString FolderOf(const QString& file)
{
    return QFileInfo(file).absolutePath();
}

QStringList Recent(const char* key)
{
    return Settings().value(QLatin1String(key)).toStringList();
}

// Removing the path before putting it in front keeps it once: [A, B, C] with C becomes [C, A, B].
// A ninth path pushes out the oldest.
void PutFirst(const char* key, const QString& path)
{
    QStringList list = Recent(key);
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > LabMemory::RecentCount) {
        list.removeLast();
    }
    Settings().setValue(QLatin1String(key), list);
}

void RememberFolder(const QString& file)
{
    Settings().setValue(QStringLiteral("dialogFolder"), FolderOf(file));
}

} // namespace

QString LabMemory::LastPlan() const
{
    // value(0) gives an empty string for an empty list.
    return RecentPlans().value(0);
}

QString LabMemory::LastStore() const
{
    return RecentStores().value(0);
}

QStringList LabMemory::RecentPlans() const
{
    return Recent("recentPlans");
}

QStringList LabMemory::RecentStores() const
{
    return Recent("recentStores");
}

void LabMemory::RememberPlan(const QString& path)
{
    // Made absolute, so the entry holds after a change of working directory and a relative name
    // does not count as a second file.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    PutFirst("recentPlans", absolute);
    RememberFolder(absolute);
}

void LabMemory::RememberStore(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    PutFirst("recentStores", absolute);
    RememberFolder(absolute);
}

QByteArray LabMemory::Geometry() const
{
    return Settings().value(QStringLiteral("geometry")).toByteArray();
}

void LabMemory::RememberGeometry(const QByteArray& geometry)
{
    Settings().setValue(QStringLiteral("geometry"), geometry);
}

QString LabMemory::ExportFolder() const
{
    const QString folder = Settings().value(QStringLiteral("exportFolder")).toString();
    // A folder deleted since the last export counts as none.
    return folder.isEmpty() || !QDir(folder).exists() ? DialogFolder() : folder;
}

void LabMemory::RememberExport(const QString& file)
{
    Settings().setValue(QStringLiteral("exportFolder"), FolderOf(file));
}

QString LabMemory::DialogFolder() const
{
    const QString folder = Settings().value(QStringLiteral("dialogFolder")).toString();
    if (!folder.isEmpty() && QDir(folder).exists()) {
        return folder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace morvale
