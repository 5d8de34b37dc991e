/*
 * Inflates one zlib stream and accepts it only if it yields exactly the declared size and uses up
 * its input. InflateExactly empties the output on entry and on failure; Inflate offers the whole
 * payload at once but hands out output room in pieces, growing the vector as bytes arrive.
 * InflateStream owns the zlib state, so each return path releases it.
 */
#include "format/pack/PackInflate.h"

#include "format/archive/ByteBufferGrowth.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace DodoFormat {

namespace pack_inflate_detail {

// The first allocation; later ones double what has been produced.
constexpr std::size_t InitialRoom = std::size_t{64} << 10;

// Not copyable, because two destructors would end the same zlib state.
class InflateStream {
public:
    InflateStream() : ready_(inflateInit(&stream_) == Z_OK) {}
    ~InflateStream()
    {
        if (ready_) {
            inflateEnd(&stream_);
        }
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    bool Ready() const { return ready_; }
    z_stream& Get() { return stream_; }

private:
    // Must stay declared before ready_: members are initialised in this order, and zeroing the
    // stream after inflateInit would destroy its state.
    z_stream stream_{};
    bool ready_;
};

bool Inflate(const u8* payload, std::size_t payloadSize, u32 size, std::vector<u8>& out, std::size_t piece)
{
    // zlib counts input in a uInt, and a zero piece would leave it no room to make progress.
    if (payloadSize > std::numeric_limits<uInt>::max() || piece == 0) {
        return false;
    }
    piece = std::min<std::size_t>(piece, std::numeric_limits<uInt>::max());
    InflateStream inflater;
    if (!inflater.Ready()) {
        return false;
    }
    z_stream& stream = inflater.Get();
    stream.next_in = const_cast<Bytef*>(payload);  // zlib never writes through next_in
    stream.avail_in = static_cast<uInt>(payloadSize);

    std::size_t produced = 0;
    // Once the declared size is reached, one spare byte catches a stream that would produce more.
    u8 spare = 0;
    for (;;) {
        if (produced == out.size() && produced < size) {
            // A declared size of 200000 grows the vector to 65536, 131072 and then 200000.
            const std::size_t grown = std::min<std::size_t>(size, std::max(InitialRoom, produced * 2));
            if (!TryResizeBytes(out, grown)) {
                return false;
            }
        }
        // After the last byte zlib may still have to read the end marker and checksum, so the loop
        // goes on with the spare byte. A declared size of 0 starts out this way.
        const bool full = produced == size;
        const std::size_t room = full ? 1 : std::min(out.size() - produced, piece);
        stream.next_out = full ? &spare : out.data() + produced;
        stream.avail_out = static_cast<uInt>(room);
        const int result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t written = room - stream.avail_out;
        if (full && written != 0) {
            return false;
        }
        produced += written;
        if (result == Z_STREAM_END) {
            // zlib reports the end only after the stream's checksum matched; short output or
            // leftover input still fails.
            return produced == size && stream.avail_in == 0;
        }
        // Z_BUF_ERROR here means the input ended before the stream did.
        if (result != Z_OK) {
            return false;
        }
    }
}

}  // namespace pack_inflate_detail

bool InflateExactly(const u8* payload, std::size_t payloadSize, u32 size, std::vector<u8>& out, std::size_t piece)
{
    out.clear();
    if (!pack_inflate_detail::Inflate(payload, payloadSize, size, out, piece)) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace DodoFormat
