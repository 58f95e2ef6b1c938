// The modems of this machine: serial devices that answer the Hayes "AT" with "OK".
#include "TDXPlay.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <memory>
#include <vector>

namespace session {

namespace {

/// How long all devices together may take to answer.
constexpr int ProbeMs = 400;

} // namespace

QStringList TModemSetting::ListModems() const
{
    struct Probe
    {
        std::unique_ptr<QSerialPort> port;
        QByteArray reply;
        bool answered = false;
    };
    std::vector<Probe> probes;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        auto port = std::make_unique<QSerialPort>(info);
        if (!port->open(QIODevice::ReadWrite))
            continue;
        port->write("AT\r");
        probes.push_back({std::move(port), {}, false});
    }

    // Every device got its "AT" at once; now they answer within one shared deadline.
    const QDeadlineTimer deadline(ProbeMs);
    bool waiting = !probes.empty();
    while (waiting && !deadline.hasExpired()) {
        waiting = false;
        for (Probe &probe : probes) {
            if (probe.answered)
                continue;
            probe.port->waitForBytesWritten(0);
            if (probe.port->waitForReadyRead(10))
                probe.reply += probe.port->readAll();
            probe.answered = probe.reply.contains("OK");
            waiting = waiting || !probe.answered;
        }
    }

    QStringList modems;
    for (const Probe &probe : probes) {
        if (probe.answered)
            modems.append(probe.port->portName());
    }
    return modems;
}

} // namespace session
