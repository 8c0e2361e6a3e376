/*
 * Compresses data into zlib streams with one reusable z_stream per compressor: the constructor
 * initialises it, deflate resets and runs it, and the destructor ends it only if initialisation
 * worked. When the stream never started, or one finishing call does not complete it, deflate
 * returns qCompress output instead.
 */
#include "FlateCompressor.h"

#include <zlib.h>

#include <new>

struct FlateCompressor::State
{
    z_stream stream{};
    bool ready = false;
};

FlateCompressor::FlateCompressor() : m_state(std::make_unique<State>())
{
    m_state->ready = deflateInit(&m_state->stream, 6) == Z_OK;
}

FlateCompressor::~FlateCompressor()
{
    if (m_state->ready)
        deflateEnd(&m_state->stream);
}

QByteArray FlateCompressor::deflate(QByteArrayView data)
{
    if (data.isEmpty())
        return {};
    if (!m_state->ready)
        return qCompress(reinterpret_cast<const uchar*>(data.data()), int(data.size()), 6).mid(4);
    z_stream& z = m_state->stream;
    deflateReset(&z);
    QByteArray out;
    out.resize(qsizetype(deflateBound(&z, uLong(data.size()))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    // deflateBound leaves room for the whole stream, so one call finishes it.
    if (::deflate(&z, Z_FINISH) != Z_STREAM_END)
        return qCompress(reinterpret_cast<const uchar*>(data.data()), int(data.size()), 6).mid(4);
    out.resize(qsizetype(z.total_out));
    return out;
}

FlateCompressor& FlateCompressor::forThisThread()
{
    // Each thread gets its own instance, because one z_stream cannot serve two calls at the same
    // time.
    thread_local FlateCompressor compressor;
    return compressor;
}
