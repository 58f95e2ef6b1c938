#pragma once

#include "DataSender.h"
#include "GameMessage.h"

#include <QList>
#include <QString>

#include <functional>

/// Stands in for the session component as the referee's way out: decodes every record
/// it is given and notes, through snapshot, what the board showed at that moment.
class RecordingSender : public session::DataSender
{
public:
    struct Sent
    {
        quint32 toId = 0;
        int size = 0;
        messaging::TGameMessage message;
        QString board;  ///< the snapshot taken when the record went out
    };

    void SendData(quint32 toId, const void *data, int size) override
    {
        Sent record;
        record.toId = toId;
        record.size = size;
        if (auto message = messaging::decodeGameMessage(static_cast<const char *>(data), size))
            record.message = *message;
        if (snapshot)
            record.board = snapshot();
        sent.append(record);
    }

    std::function<QString()> snapshot;
    QList<Sent> sent;
};
