"""The /hostile/NAME route of the test stream server: replies built to hurt a player.

Each reply is what a broken or malicious station, a playlist's target or something on the
network path could send. A player must either play or fail with an error code, must not end,
and must not take more memory than a normal station does.

  hls-map        an HLS media playlist of about 1 MB: one EXT-X-MAP address of 1,000,000
                 characters, then 10,000 one-byte segment lines
  hls-long-uri   an HLS media playlist whose segment addresses are each 100,000 characters
  hls-master-self  an HLS master playlist whose only variant is itself
  hls-id3        a live HLS media playlist whose segments start with an ID3 tag declaring a
                 256 MB frame (the bytes that follow are few)
  ffconcat       a 37-byte FFmpeg concat script naming marker.wav, as application/octet-stream
  wav-1hz        200 KB of WAV declaring 1 Hz, 8-bit mono
  wav-many-channels  a WAV declaring 44.1 kHz with 65,535 channels
  vorbis-1hz     the Ogg Vorbis fixture with its header saying 1 Hz (needs --audio ogg=...)
  asf-counts     ASF as video/x-ms-asf whose header declares 2^32-1 objects and a stream
                 properties object of 2^63 bytes
  ogg-endless-packet  Ogg pages that continue one packet for ever (255-byte lacing values)
  headers-endless     header lines that never end, 1 KB each, as fast as they are read
  metaint-huge   "icy-metaint: 4294967295" with MP3 data after it
  icy-zeros      an ICY station whose every connection sends 300 KB of zeros and a 0x01, then
                 closes (the first one starts with 64 KB of MP3, so that the stream opens);
                 ?tail=0 leaves the 0x01 out
  pls-self       a .pls playlist whose only entry is itself
  m3u-chain      an .m3u playlist naming the next one in a chain of 1,000
  hls-storm      a live HLS media playlist with a target duration of 0 and 100 new segments of
                 0.001 s at every load, each answering 404 (?empty=1: 200 and no byte)
  vorbis-codebooks  the Ogg Vorbis fixture with its setup header filled up to 256 codebooks
                 (?books=N added), each of 16,384 entries in 16 dimensions: 1 MB each, built
  ogg-comments   an Ogg Vorbis station whose every new logical stream carries a title and 100,000
                 comments of distinct keys (?repeat=1: one key 100,000 times)
  mp4-tracks     an MP4 (audio/mp4) with 16 AAC tracks (?tracks=N for another count), each
                 declaring 349,500 samples of one size, in a moov of 7 KB
  id3-head       the MP3 fixture (?fmt=aac: the AAC one) after an ID3v2 tag of 100,000 TXXX
                 frames of distinct descriptions, 1.8 MB (?frames=N for another count)
  id3-adts       an ADTS AAC station (the AAC fixture, looped) with an ID3v2 tag of 10,000 TXXX
                 frames of distinct descriptions, 178 KB, after every 4th frame (?frames=N,
                 ?every=N)
"""

import random
import socket
import struct
import time

HLS_TYPE = "application/vnd.apple.mpegurl"
CHUNK = 64 * 1024


def hls_map(_handler, _query):
    lines = ["#EXTM3U", "#EXT-X-TARGETDURATION:1", "#EXT-X-MEDIA-SEQUENCE:1",
             '#EXT-X-MAP:URI="' + "m" * 1_000_000 + '"']
    lines += ["a"] * 10_000
    return HLS_TYPE, ("\n".join(lines) + "\n").encode()


def hls_long_uri(_handler, _query):
    lines = ["#EXTM3U", "#EXT-X-TARGETDURATION:1"]
    lines += ["#EXTINF:1,\n" + "s" * 100_000 + f"{n}.aac" for n in range(10)]
    return HLS_TYPE, ("\n".join(lines) + "\n").encode()


def hls_master_self(handler, _query):
    body = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=64000,CODECS=\"mp4a.40.2\"\n" + \
        handler.base_url() + "/hostile/hls-master-self.m3u8\n"
    return HLS_TYPE, body.encode()


def hls_id3(handler, query):
    if query.get("segment"):
        # A tag that claims 256 MB and a TIT2 frame as large, then a few bytes of it.
        size = bytes([0x7F, 0x7F, 0x7F, 0x7F])
        frame = b"TIT2" + bytes([0x0F, 0xFF, 0xFF, 0xF0]) + b"\x00\x00\x03" + b"x" * 1000
        return "audio/aac", b"ID3\x04\x00\x00" + size + frame
    sequence = int(time.time())
    lines = ["#EXTM3U", "#EXT-X-TARGETDURATION:1", f"#EXT-X-MEDIA-SEQUENCE:{sequence}"]
    lines += [f"#EXTINF:1,\n/hostile/hls-id3.aac?segment={sequence + n}" for n in range(5)]
    return HLS_TYPE, ("\n".join(lines) + "\n").encode()


def ffconcat(_handler, _query):
    return "application/octet-stream", b"ffconcat version 1.0\nfile marker.wav\n"


def wav(rate, channels, bits, data_bytes):
    block = max(1, channels * bits // 8)
    head = b"RIFF" + struct.pack("<I", 36 + data_bytes) + b"WAVE"
    head += b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * block % 2**32, block,
                                  bits)
    return head + b"data" + struct.pack("<I", data_bytes)


def wav_1hz(_handler, _query):
    rng = random.Random(1)
    return "audio/wav", wav(1, 1, 8, 200_000) + bytes(rng.getrandbits(8) for _ in range(200_000))


def wav_many_channels(_handler, _query):
    return "audio/wav", wav(44100, 65535, 8, 200_000) + bytes(200_000)


def _crc_table():
    table = []
    for n in range(256):
        crc = n << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
        table.append(crc)
    return table


CRC_TABLE = _crc_table()


def ogg_crc(page):
    crc = 0
    for byte in page:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ CRC_TABLE[(crc >> 24) ^ byte]
    return crc


def vorbis_1hz(handler, _query):
    """The Ogg Vorbis fixture with its identification header saying 1 Hz, checksum mended."""
    with open(handler.server.audios["ogg"].path, "rb") as f:
        data = bytearray(f.read())
    rate_at = data.index(b"\x01vorbis") + 12
    data[rate_at:rate_at + 4] = struct.pack("<I", 1)
    first_page_end = data.index(b"OggS", 4)
    data[22:26] = bytes(4)
    data[22:26] = struct.pack("<I", ogg_crc(data[:first_page_end]))
    return "application/ogg", bytes(data)


def asf_counts(_handler, _query):
    header_guid = bytes.fromhex("3026b2758e66cf11a6d900aa0062ce6c")
    stream_guid = bytes.fromhex("9107dcb7b7a9cf118ee600c00c205365")
    stream = stream_guid + struct.pack("<Q", 2**63) + bytes(64)
    head = header_guid + struct.pack("<QIBB", 30 + len(stream), 2**32 - 1, 1, 2)
    return "video/x-ms-asf", head + stream + bytes(CHUNK)


def ogg_page(serial, sequence, flags, lacing, payload):
    head = b"OggS" + struct.pack("<BBqIIIB", 0, flags, -1, serial, sequence, 0, len(lacing))
    return head + bytes(lacing) + payload


def ogg_endless_packet(handler, _query):
    handler.send(b"HTTP/1.0 200 OK\r\nContent-Type: application/ogg\r\n\r\n")
    first = b"\x01vorbis" + bytes(23)
    handler.send(ogg_page(7, 0, 2, [len(first)], first))
    payload = b"\x05" * (255 * 255)
    deadline = time.monotonic() + 20
    sequence = 1
    while time.monotonic() < deadline:
        # Every lacing value 255: the packet goes on into the next page, which continues it.
        handler.send(ogg_page(7, sequence, 1 if sequence > 1 else 0, [255] * 255, payload))
        sequence += 1
    return None


def ogg_read(data):
    """(serial, the three header packets, the audio pages) of a one-stream Ogg file."""
    pages, packets, packet, at = [], [], b"", 0
    while at + 27 <= len(data):
        count = data[at + 26]
        lacing = data[at + 27:at + 27 + count]
        end = at + 27 + count + sum(lacing)
        if len(packets) < 3:
            body = at + 27 + count
            for value in lacing:
                packet += data[body:body + value]
                body += value
                if value < 255:
                    packets.append(packet)
                    packet = b""
        else:
            pages.append(bytearray(data[at:end]))
        at = end
    return struct.unpack_from("<I", data, 14)[0], packets, pages


def ogg_sealed(page):
    page[22:26] = bytes(4)
    page[22:26] = struct.pack("<I", ogg_crc(page))
    return bytes(page)


def ogg_link(serial, headers, audio_pages):
    """One logical stream: its header packets paged from sequence 0, then its audio pages."""
    first = bytearray(ogg_page(serial, 0, 2, [len(headers[0])], headers[0]))
    first[6:14] = bytes(8)
    out = [ogg_sealed(first)]
    lacing, body = [], b"".join(headers[1:])
    for packet in headers[1:]:
        lacing += [255] * (len(packet) // 255) + [len(packet) % 255]
    sequence, continued = 1, False
    while lacing:
        count = min(len(lacing), 255)
        size = sum(lacing[:count])
        flags = 1 if continued else 0
        page = bytearray(ogg_page(serial, sequence, flags, lacing[:count], body[:size]))
        page[6:14] = struct.pack("<q", 0)
        continued = lacing[count - 1] == 255
        out.append(ogg_sealed(page))
        lacing, body, sequence = lacing[count:], body[size:], sequence + 1
    for n, page in enumerate(audio_pages):
        page = bytearray(page)
        page[14:22] = struct.pack("<II", serial, sequence)
        page[5] = (page[5] & ~4) | (4 if n == len(audio_pages) - 1 else 0)
        out.append(ogg_sealed(page))
        sequence += 1
    return b"".join(out)


class BitWriter:
    """Vorbis bit packing: each value from its least significant bit up."""

    def __init__(self):
        self.value, self.count = 0, 0

    def put(self, value, bits):
        self.value |= (value & ((1 << bits) - 1)) << self.count
        self.count += bits

    def data(self):
        return self.value.to_bytes((self.count + 7) // 8, "little")


def vorbis_codebooks_end(setup):
    """The bit after the last codebook of a setup header, and the codebook count."""
    value, at = int.from_bytes(setup, "little"), 7 * 8

    def get(bits):
        nonlocal at
        at += bits
        return (value >> (at - bits)) & ((1 << bits) - 1)

    books = get(8) + 1
    for _ in range(books):
        get(24)
        dimensions, entries, ordered = get(16), get(24), get(1)
        if ordered:
            entry, length = 0, get(5) + 1
            while entry < entries and length <= 32:
                entry += get((entries - entry).bit_length())
                length += 1
        else:
            sparse = get(1)
            for _ in range(entries):
                if not sparse or get(1):
                    get(5)
        lookup = get(4)
        if lookup:
            get(64)
            bits = get(4) + 1
            get(1)
            root = 1
            while (root + 1) ** dimensions <= entries:
                root += 1
            get(bits * (root if lookup == 1 else entries * dimensions))
    return at, books


def vorbis_setup_with_books(setup, extra):
    """The setup header with `extra` codebooks of 16,384 16-dimensional entries after its own:
    a few bytes each, a megabyte each once a decoder has built them."""
    end, books = vorbis_codebooks_end(setup)
    extra = min(extra, 256 - books)
    value = int.from_bytes(setup, "little")
    out = BitWriter()
    out.put(value, 7 * 8)
    out.put(books + extra - 1, 8)
    out.put(value >> (8 * 8), end - 8 * 8)
    for _ in range(extra):
        out.put(0x564342, 24)
        out.put(16, 16)
        out.put(16384, 24)
        out.put(1, 1)        # ordered: one run of 16,384 codes of 14 bits
        out.put(13, 5)
        out.put(16384, 15)
        out.put(1, 4)        # look-up type 1: one value makes every vector
        out.put(0, 64)
        out.put(0, 4)
        out.put(0, 1)
        out.put(0, 1)
    rest = len(setup) * 8 - end
    out.put(value >> end, rest)
    return out.data()


def vorbis_codebooks(handler, query):
    serial, headers, audio = ogg_read(handler.server.audios["ogg"].data)
    setup = vorbis_setup_with_books(headers[2], int(query.get("books", "256")))
    return "application/ogg", ogg_link(serial, [headers[0], headers[1], setup], audio)


def vorbis_comment(comments):
    parts = [b"\x03vorbis", struct.pack("<I", 6), b"hostil", struct.pack("<I", len(comments))]
    for text in comments:
        parts += [struct.pack("<I", len(text)), text]
    return b"".join(parts) + b"\x01"


OGG_COMMENT_LINKS = {}


def ogg_comments(handler, query):
    """An Ogg Vorbis station whose every new logical stream carries a title and then 100,000
    comments (?repeat=1: one key again and again)."""
    serial, headers, audio = ogg_read(handler.server.audios["ogg"].data)
    audio = audio[:len(audio) // 4]  # links of a few seconds
    repeat = bool(query.get("repeat"))
    if repeat not in OGG_COMMENT_LINKS:  # built once: paging a megabyte takes a while here
        if repeat:
            flood = [b"A=xxxx"] * 100_000
        else:
            flood = [b"K%d=x" % n for n in range(100_000)]
        OGG_COMMENT_LINKS[repeat] = [
            ogg_link(serial + n, [headers[0], vorbis_comment([b"TITLE=Link %d" % n] + flood),
                                  headers[2]], audio) for n in (1, 2)]
    links = OGG_COMMENT_LINKS[repeat]
    handler.send(b"HTTP/1.0 200 OK\r\nContent-Type: application/ogg\r\n\r\n")
    handler.send(ogg_link(serial, headers, audio))
    deadline = time.monotonic() + 20
    n = 0
    while time.monotonic() < deadline:
        handler.send(links[n % 2])
        n += 1
    return None


def headers_endless(handler, _query):
    handler.send(b"HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n")
    line = b"X-Filler: " + b"f" * 1000 + b"\r\n"
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        handler.send(line * 64)
    return None


def metaint_huge(handler, _query):
    audio = next(iter(handler.server.audios.values()))
    handler.send(b"ICY 200 OK\r\nicy-name: Huge\r\nicy-metaint: 4294967295\r\n"
                 b"Content-Type: audio/mpeg\r\n\r\n")
    with open(audio.path, "rb") as f:
        data = f.read()
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        handler.send(data[:CHUNK])
        time.sleep(0.25)
    return None


def icy_zeros(handler, query):
    # A player connects again within a second or so of reading a connection to its end; a
    # request after a longer gap is a new listener, who gets the MP3 start.
    key = handler.path + "?" + "&".join(f"{k}={v}" for k, v in sorted(query.items()))
    ended = getattr(handler.server, "hostile_icy_zeros", {})
    handler.server.hostile_icy_zeros = ended
    first = time.monotonic() - ended.get(key, 0) > 2
    handler.send(b"ICY 200 OK\r\nicy-name: Zeros\r\nContent-Type: audio/mpeg\r\n\r\n")
    if first:
        handler.send(handler.server.audios["mp3"].data[:CHUNK])
    handler.send(bytes(300 * 1024) + (b"" if query.get("tail") == "0" else b"\x01"))
    # The end of the reply, then the wait until the player has read it and closed.
    handler.request.shutdown(socket.SHUT_WR)
    try:
        handler.wait(60)
    except OSError:
        pass
    ended[key] = time.monotonic()
    return None


def pls_self(handler, _query):
    body = f"[playlist]\nNumberOfEntries=1\nFile1={handler.base_url()}/hostile/pls-self.pls\n"
    return "audio/x-scpls", body.encode()


def m3u_chain(handler, query):
    step = int(query.get("step", "0"))
    body = f"{handler.base_url()}/hostile/m3u-chain.m3u?step={min(step + 1, 1000)}\n"
    return "audio/x-mpegurl", body.encode()


def hls_storm(handler, query):
    if query.get("segment"):
        if query.get("empty"):
            return "audio/aac", b""
        handler.reply(404, "")
        return None
    sequence = int(time.time() * 1000)
    lines = ["#EXTM3U", "#EXT-X-TARGETDURATION:0", f"#EXT-X-MEDIA-SEQUENCE:{sequence}"]
    empty = "&empty=1" if query.get("empty") else ""
    lines += [f"#EXTINF:0.001,\n/hostile/hls-storm.aac?segment={sequence + n}{empty}"
              for n in range(100)]
    return HLS_TYPE, ("\n".join(lines) + "\n").encode()


def box(kind, *parts):
    payload = b"".join(parts)
    return struct.pack(">I", 8 + len(payload)) + kind + payload


def full_box(kind, version_flags, *parts):
    return box(kind, struct.pack(">I", version_flags), *parts)


def mp4_track(number, samples, sample_size, mdat_at):
    """One AAC-LC track (44.1 kHz stereo) whose tables declare `samples` frames of one size."""
    config = bytes([0x12, 0x10])
    esds = full_box(b"esds", 0,
                    bytes([3, 25]) + struct.pack(">HB", number, 0),
                    bytes([4, 17, 0x40, 0x15]) + bytes(3) + struct.pack(">II", 128000, 128000),
                    bytes([5, 2]) + config, bytes([6, 1, 2]))
    mp4a = box(b"mp4a", bytes(6) + struct.pack(">H", 1) + bytes(8),
               struct.pack(">HHHHI", 2, 16, 0, 0, 44100 << 16), esds)
    stbl = box(b"stbl",
               full_box(b"stsd", 0, struct.pack(">I", 1), mp4a),
               full_box(b"stts", 0, struct.pack(">III", 1, samples, 1024)),
               full_box(b"stsc", 0, struct.pack(">IIII", 1, 1, samples // 4, 1)),
               full_box(b"stsz", 0, struct.pack(">II", sample_size, samples)),
               full_box(b"stco", 0, struct.pack(">I", 4),
                        *(struct.pack(">I", mdat_at) for _ in range(4))))
    dinf = box(b"dinf", full_box(b"dref", 0, struct.pack(">I", 1), full_box(b"url ", 1)))
    minf = box(b"minf", full_box(b"smhd", 0, bytes(4)), dinf, stbl)
    hdlr = full_box(b"hdlr", 0, bytes(4) + b"soun" + bytes(12) + b"sound\0")
    mdhd = full_box(b"mdhd", 0, struct.pack(">IIIIHH", 0, 0, 44100, samples * 1024, 0x55C4, 0))
    matrix = struct.pack(">9I", 0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000)
    tkhd = full_box(b"tkhd", 7, struct.pack(">IIIII", 0, 0, number, 0, 0), bytes(8),
                    struct.pack(">HHHH", 0, 0, 0x0100, 0), matrix, bytes(8))
    return box(b"trak", tkhd, box(b"mdia", mdhd, hdlr, minf))


def mp4_tracks(_handler, query):
    tracks = max(1, min(int(query.get("tracks", "16")), 64))
    ftyp = box(b"ftyp", b"M4A ", struct.pack(">I", 0), b"M4A mp42isom")
    matrix = struct.pack(">9I", 0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000)
    mvhd = full_box(b"mvhd", 0, struct.pack(">IIII", 0, 0, 1000, 0), struct.pack(">IH", 0x10000,
                    0x0100), bytes(10), matrix, bytes(24), struct.pack(">I", tracks + 1))
    trak_size = len(mp4_track(1, 349_500, 200, 0))
    mdat_at = len(ftyp) + 8 + len(mvhd) + tracks * trak_size + 8
    moov = box(b"moov", mvhd, *(mp4_track(n + 1, 349_500, 200, mdat_at) for n in range(tracks)))
    return "audio/mp4", ftyp + moov + box(b"mdat", bytes(4096))


def id3_tag(frames):
    """An ID3v2.3 tag of `frames` TXXX frames, each with a description of its own: a reader
    that files them in a dictionary searched at each insertion takes the square of the count."""
    parts = []
    for n in range(frames):
        body = b"\x00d%d\x00x" % n
        parts.append(b"TXXX" + struct.pack(">IH", len(body), 0) + body)
    body = b"".join(parts)
    size = bytes((len(body) >> shift) & 0x7F for shift in (21, 14, 7, 0))
    return b"ID3\x03\x00\x00" + size + body


ID3_TAGS = {}


def cached_id3_tag(frames):
    if frames not in ID3_TAGS:
        ID3_TAGS[frames] = id3_tag(frames)
    return ID3_TAGS[frames]


def id3_head(handler, query):
    fmt = "aac" if query.get("fmt") == "aac" else "mp3"
    tag = cached_id3_tag(max(0, min(int(query.get("frames", "100000")), 1_000_000)))
    return f"audio/{'aac' if fmt == 'aac' else 'mpeg'}", tag + handler.server.audios[fmt].data


def adts_frames(data):
    """The ADTS frames of an AAC file, each whole."""
    frames, at = [], 0
    while at + 7 <= len(data) and data[at] == 0xFF and data[at + 1] & 0xF6 == 0xF0:
        size = (int.from_bytes(data[at + 3:at + 7], "big") >> 13) & 0x1FFF
        if size < 7:
            break
        frames.append(data[at:at + size])
        at += size
    return frames


def id3_adts(handler, query):
    tag = cached_id3_tag(max(0, min(int(query.get("frames", "10000")), 1_000_000)))
    every = max(1, int(query.get("every", "4")))
    frames = adts_frames(handler.server.audios["aac"].data)
    chunks = []
    for n in range(0, len(frames), every):
        chunks.append(b"".join(frames[n:n + every]) + tag)
    handler.send(b"HTTP/1.0 200 OK\r\nContent-Type: audio/aac\r\n\r\n")
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        for chunk in chunks:
            handler.send(chunk)
            if time.monotonic() > deadline:
                break
    return None


CASES = {
    "id3-head": id3_head, "id3-adts": id3_adts,
    "hls-storm": hls_storm, "mp4-tracks": mp4_tracks, "vorbis-codebooks": vorbis_codebooks,
    "ogg-comments": ogg_comments,
    "hls-map": hls_map, "hls-long-uri": hls_long_uri, "hls-master-self": hls_master_self,
    "hls-id3": hls_id3, "ffconcat": ffconcat, "wav-1hz": wav_1hz,
    "wav-many-channels": wav_many_channels, "vorbis-1hz": vorbis_1hz, "asf-counts": asf_counts,
    "ogg-endless-packet": ogg_endless_packet, "headers-endless": headers_endless,
    "metaint-huge": metaint_huge, "icy-zeros": icy_zeros, "pls-self": pls_self, "m3u-chain": m3u_chain,
}


def route(handler):
    """Serves /hostile/NAME[.EXT]; False when the path is not one of these."""
    if not handler.path.startswith("/hostile/"):
        return False
    name = handler.path[len("/hostile/"):].rsplit(".", 1)[0]
    case = CASES.get(name)
    if case is None:
        return False
    reply = case(handler, handler.query)
    if reply is not None:
        ctype, body = reply
        handler.send(f"HTTP/1.0 200 OK\r\nContent-Type: {ctype}\r\nContent-Length: {len(body)}"
                     "\r\nConnection: close\r\n\r\n".encode("latin-1") + body)
    return True
