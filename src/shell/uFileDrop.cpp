/*
 * Tests a drag step by step and returns an empty string at the first test that fails.
 */
#include "shell/uFileDrop.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QString DroppedProjectFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    // suffix() is the part after the last dot, so "plan.v2.ORVP" passes.
    const QFileInfo file(urls.first().toLocalFile());
    if (!file.isFile() || !file.isReadable() ||
        file.suffix().compare(QLatin1String("orvp"), Qt::CaseInsensitive) != 0)
        return {};
    return file.absoluteFilePath();
}
