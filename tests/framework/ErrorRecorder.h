#pragma once

#include "ErrorPresenter.h"

#include <QList>
#include <QPair>
#include <QString>

/// Stands in for the modal error box: records what it would have shown.
class ErrorRecorder : public framework::ErrorPresenter
{
public:
    void present(const QString &caption, const QString &text) override { shown.append({caption, text}); }

    QList<QPair<QString, QString>> shown;
};
