#pragma once

#include "ErrorPresenter.h"

#include <QStringList>

/// Takes the place of the modal error box: keeps what it would have shown.
class ErrorRecorder : public framework::ErrorPresenter
{
public:
    void present(const QString &, const QString &text) override { shown.append(text); }

    QStringList shown;
};
