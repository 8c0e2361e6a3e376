#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

// Zlib data for /FlateDecode streams, from one deflate state that is reset between streams
// instead of being set up anew for each: a save draws thousands of small appearance
// streams, for which setting up the compressor cost more than compressing.
class FlateCompressor
{
public:
    FlateCompressor();
    ~FlateCompressor();
    FlateCompressor(const FlateCompressor&) = delete;
    FlateCompressor& operator=(const FlateCompressor&) = delete;

    // The zlib stream of data (empty for empty data), at the default level.
    QByteArray deflate(QByteArrayView data);

    // The calling thread's compressor, made on first use and kept for the thread's life.
    static FlateCompressor& forThisThread();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
