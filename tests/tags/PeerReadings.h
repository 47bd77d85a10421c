// tests/tags/PeerReadings.h: a script for /usr/bin/python3 that prints, as JSON, what the peers read of
// each file given: {"file": {"mutagen": {key: [values]}, "exiftool": {key: [values]}}}.
#pragma once

namespace tagtest {

// Every value mutagen and exiftool read of each file, by key, in the order the peer gives them: pictures
// by type, MIME type, description and the md5 of their bytes; exiftool's tags of every group but those
// of the file system and its own, and but the sizes and offsets that follow the tag's size.
inline const char* const ReadEverything = R"PY(
import sys, json, hashlib, subprocess, mutagen, mutagen.id3, mutagen.mp4, mutagen.asf, mutagen.apev2, mutagen._vorbis
md5 = lambda b: hashlib.md5(b).hexdigest()
out = {}
for path in sys.argv[1:]:
    d = {}
    out[path] = {"mutagen": d, "exiftool": {}}
    put = lambda k, v: d.setdefault(k, []).append(v)
    try:
        f = mutagen.File(path)
    except Exception as e:
        d["error"] = [str(e)]
        continue
    t = f.tags if f is not None else None
    if isinstance(t, mutagen.id3.ID3Tags):
        for frame in t.values():
            if isinstance(frame, mutagen.id3.APIC):
                put(frame.HashKey, "%d|%s|%s|%s" % (frame.type, frame.mime, frame.desc, md5(frame.data)))
            elif hasattr(frame, "text"):
                for x in frame.text if isinstance(frame.text, list) else [frame.text]: put(frame.HashKey, str(x))
            else:
                put(frame.HashKey, repr(frame))
    elif isinstance(t, mutagen.mp4.MP4Tags):
        for k, vals in t.items():
            for v in vals:
                if isinstance(v, mutagen.mp4.MP4Cover): put(k, "%d|%s" % (v.imageformat, md5(bytes(v))))
                elif isinstance(v, bytes): put(k, v.decode("utf-8", "replace"))
                else: put(k, str(v))
    elif isinstance(t, mutagen.asf.ASFTags):
        for k, vals in t.items():
            for v in vals:
                put(k, md5(v.value) if isinstance(v.value, bytes) else str(v.value))
    elif isinstance(t, mutagen.apev2.APEv2):
        for k, v in t.items():
            if v.kind == mutagen.apev2.BINARY: put(k.lower(), md5(v.value))
            else:
                for x in v: put(k.lower(), x)
    elif isinstance(t, mutagen._vorbis.VComment):
        for k, v in t: put(k.lower(), v)
    for p in getattr(f, "pictures", []):
        put("picture", "%d|%s|%s|%s" % (p.type, p.mime, p.desc, md5(p.data)))
# exiftool: every tag of every group that holds tags or the audio's own facts, the values of a repeated
# tag in the order of the file.
skip = {"ExifTool", "System", "File", "Composite"}
layout = {"FileLength", "DataPackets"}
try:
    run = subprocess.run(["exiftool", "-a", "-G1", "-s", "-charset", "utf8"] + sys.argv[1:], capture_output=True)
    lines = run.stdout.decode("utf-8", "replace").splitlines()

except FileNotFoundError:
    lines = []
if len(sys.argv) == 2: lines.insert(0, "======== " + sys.argv[1])
current = None
for line in lines:
    if line.startswith("======== "):
        current = out.get(line[9:], {}).get("exiftool")
        continue
    if current is None or not line.startswith("[") or " : " not in line: continue
    group, rest = line[1:].split("]", 1)
    name, value = rest.split(" : ", 1)
    if group in skip or name.strip() in layout: continue
    current.setdefault("[%s] %s" % (group, name.strip()), []).append(value)
print(json.dumps(out, ensure_ascii=False, indent=1))
)PY";

} // namespace tagtest
