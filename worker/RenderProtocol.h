#pragma once

#include "worker/RenderService.h"

#include <QByteArray>

#include <optional>

namespace brisolt::RenderProtocol {

// The messages between the render service and its worker, over the worker's standard input and
// output. Every message is a frame: a 32-bit little-endian length, then that many bytes. A job is
// one frame (a QDataStream of its fields); a result is two: a frame of its small fields and a
// frame of the page bytes, whose length is 64-bit, so the page is never copied into a stream.

// Frames longer than this are refused on both sides: a broken or hostile peer cannot make the
// other side allocate without bound.
constexpr quint64 kMaxJobFrame = 256ull * 1024 * 1024;
constexpr quint64 kMaxResultHeader = 64ull * 1024 * 1024;
constexpr quint64 kMaxPage = 1024ull * 1024 * 1024;

struct JobMessage {
    quint64 id = 0;
    RenderJob job;
    int cpuSeconds = 0; // the CPU time the worker allows itself for this job (0: no cap)
};

QByteArray encodeJob(const JobMessage& message);
std::optional<JobMessage> decodeJob(const QByteArray& payload);

// The result frames, ready to write; `page` is the result's html, sent as its own frame.
QByteArray encodeResultHeader(quint64 id, const RenderResult& result);
QByteArray pageFrameLength(quint64 length);

// Reads result frames from a stream of bytes as they arrive.
class ResultReader
{
public:
    // Appends bytes read from the worker.
    void append(const QByteArray& bytes);
    // A whole result when one is buffered; `id` receives its job id. Sets `broken` when the
    // bytes do not form results (the worker must then be ended).
    std::optional<RenderResult> next(quint64* id, bool* broken);
    void clear() { m_buffer.clear(); }

private:
    QByteArray m_buffer;
};

} // namespace brisolt::RenderProtocol
