// What the lab remembers from one session to the next, in the user's settings (QSettings in its
// default format, organisation "Morvale", application "lab"): the last plan and store, the few
// plans and stores opened before, the window's geometry, the folder exports went to, and the
// folder of the last file saved, where the lab's dialogs open (Documents before anything was
// saved). Tests point QSettings at a folder of their own. GUI thread only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace morvale {

class LabMemory {
public:
    static constexpr int RecentCount = 8;

    QString LastPlan() const;
    QString LastStore() const;
    // Most recent first, at most RecentCount, each once.
    QStringList RecentPlans() const;
    QStringList RecentStores() const;
    // Becomes the last one and the first of the recent ones; its folder is where dialogs open.
    void RememberPlan(const QString& path);
    void RememberStore(const QString& path);

    QByteArray Geometry() const;
    void RememberGeometry(const QByteArray& geometry);

    // Where the results' save dialogs open: the folder of the last export, else DialogFolder.
    QString ExportFolder() const;
    void RememberExport(const QString& file);
    // Where the plan and store dialogs open: the folder of the last file saved or opened, else
    // the user's Documents.
    QString DialogFolder() const;
};

} // namespace morvale
