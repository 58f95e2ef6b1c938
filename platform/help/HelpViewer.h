#pragma once

#include <QObject>

/// Placeholder for the help window; the help viewer replaces it.
class HelpViewer : public QObject
{
    Q_OBJECT
};
