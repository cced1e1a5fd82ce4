/*
 * Builds an MP4 file in memory with one video track that has no samples, then writes it in one go.
 * Every box starts with its own size, so the tree is assembled from the inside out: a payload must
 * be complete before it is wrapped and copied into its parent. The arguments only shape the
 * duration and picture size in the headers.
 */
#include "Mp4Writer.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace bookgen {

namespace {

// Ticks per second for both the movie and the track's media, so one duration value serves all
// three headers.
constexpr uint32_t timescale = 1000;

struct Box {
    std::vector<uint8_t> bytes;

    Box& u8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    // Big-endian, as MP4 requires; `u32` builds on this order.
    Box& u16(uint16_t v) { return u8(static_cast<uint8_t>(v >> 8)).u8(static_cast<uint8_t>(v)); }
    Box& u32(uint32_t v) { return u16(static_cast<uint16_t>(v >> 16)).u16(static_cast<uint16_t>(v)); }
    // Reads exactly four characters, so shorter types are padded, as in "url ".
    Box& tag(const char* t) {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<uint8_t>(t[i]));
        return *this;
    }
    Box& zeros(int n) {
        bytes.insert(bytes.end(), static_cast<size_t>(n), 0);
        return *this;
    }
    Box& child(const Box& b) {
        bytes.insert(bytes.end(), b.bytes.begin(), b.bytes.end());
        return *this;
    }
    // The identity transform every header carries.
    Box& matrix() {
        // The ones are fixed point: 16.16 for the first two, 2.30 for the last.
        const uint32_t m[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
        for (uint32_t v : m)
            u32(v);
        return *this;
    }
};

Box box(const char* type, const Box& payload) {
    Box b;
    // The size counts the 8 header bytes too, so an empty box says 8.
    b.u32(static_cast<uint32_t>(payload.bytes.size() + 8)).tag(type).child(payload);
    return b;
}

Box fullBox(const char* type, uint8_t version, uint32_t flags, const Box& payload) {
    Box p;
    // Flags take 24 bits after the version, adding 4 bytes in front of the payload.
    p.u8(version).u8(static_cast<uint8_t>(flags >> 16)).u16(static_cast<uint16_t>(flags)).child(payload);
    return box(type, p);
}

} // namespace

bool Mp4Writer::write(const std::string& path, int width, int height, double seconds, std::string& error) {
    // Rounds to the nearest tick: 2.5 seconds gives 2500.
    const auto duration = static_cast<uint32_t>(seconds * timescale + 0.5);

    Box ftyp;
    ftyp.tag("isom").u32(512).tag("isom").tag("iso2").tag("avc1").tag("mp41");

    Box mvhd;
    // Creation and modification times come first, both zero. The closing 2 is the next free track
    // ID, as the only track uses 1.
    mvhd.u32(0)
        .u32(0)
        .u32(timescale)
        .u32(duration)
        .u32(0x00010000)
        .u16(0x0100)
        .zeros(10)
        .matrix()
        .zeros(24)
        .u32(2);

    Box tkhd;
    tkhd.u32(0).u32(0).u32(1).u32(0).u32(duration).zeros(8).u16(0).u16(0).u16(0).u16(0).matrix();
    // Sizes are 16.16 fixed point: 640 is stored as 0x02800000. They must fit into 16 bits.
    tkhd.u32(static_cast<uint32_t>(width) << 16).u32(static_cast<uint32_t>(height) << 16);

    Box mdhd;
    mdhd.u32(0).u32(0).u32(timescale).u32(duration).u16(0x55C4).u16(0); // language "und"

    Box hdlr;
    hdlr.u32(0).tag("vide").zeros(12);
    for (char c : std::string("VideoHandler"))
        hdlr.u8(static_cast<uint8_t>(c));
    hdlr.u8(0);

    Box vmhd;
    vmhd.u16(0).zeros(6);
    Box dref;
    // Flag 1 says the media is in this same file, so the entry needs no location.
    dref.u32(1).child(fullBox("url ", 0, 1, Box{}));
    Box empty;
    // An entry count of zero, shared by four of the sample tables; `stsz` needs a sample size
    // before its count.
    empty.u32(0);
    Box stsz;
    stsz.u32(0).u32(0);
    Box stbl;
    stbl.child(fullBox("stsd", 0, 0, empty))
        .child(fullBox("stts", 0, 0, empty))
        .child(fullBox("stsc", 0, 0, empty))
        .child(fullBox("stsz", 0, 0, stsz))
        .child(fullBox("stco", 0, 0, empty));
    Box minf;
    minf.child(fullBox("vmhd", 0, 1, vmhd))
        .child(box("dinf", fullBox("dref", 0, 0, dref)))
        .child(box("stbl", stbl));
    Box mdia;
    mdia.child(fullBox("mdhd", 0, 0, mdhd)).child(fullBox("hdlr", 0, 0, hdlr)).child(box("minf", minf));
    Box trak;
    // Flags 3 mark the track as enabled and used in the movie.
    trak.child(fullBox("tkhd", 0, 3, tkhd)).child(box("mdia", mdia));
    Box moov;
    moov.child(fullBox("mvhd", 0, 0, mvhd)).child(box("trak", trak));

    Box file;
    file.child(box("ftyp", ftyp)).child(box("moov", moov)).child(box("mdat", Box{}));

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes.data()),
              static_cast<std::streamsize>(file.bytes.size()));
    // A failed open shows up here too, since writing to a stream that didn't open leaves it
    // failed.
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace bookgen
