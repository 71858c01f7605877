#!/usr/bin/env python3
"""Our whole conversion beside ffmpeg's filter graph on the same shows.

Runs bench_qlvtovideo --whole-only --show NAME, reads the x264 settings back from the option
string x264 wrote into our file, and has ffmpeg make the same show from the same photos and
music: each photo cropped to 16:9 (or, for the portrait show, scaled to the frame's height and
padded) and zoomed from 1.0 to 1.1 over its slide (zoompan), 1 s transitions (xfade, the nearest
kinds to ours), the music faded in and out, encoded with those x264 settings. The two run
alternately, --runs times each (the machine may be shared), and every row is printed with the
ratio of the means. Processor time a frame is the figure that depends least on the machine's
other load.

Usage: side_by_side_ffmpeg.py [--bench build-release/bench/bench_qlvtovideo] [--slides 20]
                              [--runs 2] [--shows crossfade,wipes,3d,borders]
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

SLIDE_SECONDS = 5
FADE_SECONDS = 1
ZOOM = 1.1
FPS = 30
MUSIC_FADE_SECONDS = 3
PHOTO_FOLDER = os.path.join(tempfile.gettempdir(), "kalvaris-qlv-bench")
# Per show: ffmpeg's xfade kinds nearest to the transitions the bench's show takes in turn
# (diagonal wipe, shift, opening circle; drum, turn, half circle in depth), and whether its
# photos are portrait ones fitted into the frame.
SHOWS = {
    "crossfade": (["fade"], False),
    "wipes": (["diagtl", "slideleft", "circleopen"], False),
    "3d": (["squeezeh", "smoothleft", "zoomin"], False),
    "borders": (["fade"], True),
}

# x264's option string names and forms that its parameter parser reads differently; None: a
# value x264 derives or that is not a setting (threads are left to each program).
RENAMED = {
    "mixed_ref": "mixed-refs",
    "me_range": "merange",
    "8x8dct": "8x8dct",
    "decimate": "dct-decimate",
    "keyint_min": "min-keyint",
    "rc_lookahead": "rc-lookahead",
    "ip_ratio": "ipratio",
    "pb_ratio": "pbratio",
    "b_pyramid": "b-pyramid",
    "b_adapt": "b-adapt",
    "b_bias": "b-bias",
    "direct": "direct",
    "open_gop": "open-gop",
    "fast_pskip": "fast-pskip",
    "chroma_me": "chroma-me",
    "constrained_intra": "constrained-intra",
    "sliced_threads": "sliced-threads",
    "intra_refresh": "intra-refresh",
    "weightb": "weightb",
    "weightp": "weightp",
    "vbv_maxrate": "vbv-maxrate",
    "vbv_bufsize": "vbv-bufsize",
    "crf_max": "crf-max",
    "nal_hrd": "nal-hrd",
}
SKIPPED = {"threads", "lookahead_threads", "chroma_qp_offset", "interlaced", "bluray_compat",
           "cqm", "rc", "filler", "stitchable", "fake_interlaced", "ratetol", "psy", "mbtree",
           "qpstep", "crf", "qp", "cplxblur", "qblur", "ip_ratio_unused"}


def x264_settings(path):
    """The x264 option string of the file at path, as ffmpeg's -x264-params value."""
    with open(path, "rb") as f:
        data = f.read(4 << 20)
    match = re.search(rb"x264 - core [^\0]*? options: ([^\0]*)", data)
    if not match:
        sys.exit(f"{path}: no x264 option string")
    options = match.group(1).decode("ascii", "replace").split()
    params = []
    for option in options:
        name, _, value = option.partition("=")
        if name in SKIPPED:
            continue
        if name == "deblock":
            enabled, alpha, beta = value.split(":")
            params.append("deblock=" + (f"{alpha},{beta}" if enabled == "1" else "0,0"))
            if enabled != "1":
                params.append("no-deblock=1")
        elif name == "analyse":
            inter = int(value.split(":")[1], 16)
            names = [(0x1, "i4x4"), (0x2, "i8x8"), (0x10, "p8x8"), (0x20, "p4x4"), (0x100, "b8x8")]
            parts = [n for bit, n in names if inter & bit]
            params.append("partitions=" + (",".join(parts) if parts else "none"))
        elif name == "psy_rd":
            params.append("psy-rd=" + value.replace(":", ","))
        elif name == "deadzone":
            inter, intra = value.split(",")
            params += [f"deadzone-inter={inter}", f"deadzone-intra={intra}"]
        elif name == "aq":
            mode, _, strength = value.partition(":")
            params.append(f"aq-mode={mode}")
            if strength:
                params.append(f"aq-strength={strength}")
        elif name == "zones" or ":" in value:
            continue
        else:
            params.append(f"{RENAMED.get(name, name)}={value}")
    if "mbtree=0" in options:
        params.append("mbtree=0")
    return ":".join(params), " ".join(options)


def timed(command):
    """Runs command; its wall seconds, processor seconds, peak memory in MB and output."""
    start = time.monotonic()
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        child = subprocess.Popen(command, stdout=out, stderr=err, text=True)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        wall = time.monotonic() - start
        out.seek(0)
        err.seek(0)
        if child.returncode != 0:
            sys.exit(f"{command[0]} failed:\n{err.read()[-3000:]}")
        return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024, out.read()


def frame_count(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                          "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path],
                         stdout=subprocess.PIPE, text=True, check=True).stdout
    return int(out.strip())


def run_ours(bench, show, slides, output):
    wall, cpu, _, stdout = timed([bench, "--whole-only", "--show", show, "--slides", str(slides),
                                  output])
    peak = re.search(r"peak memory (\d+) MB", stdout)
    frames = frame_count(output)
    return {"wall": wall, "cpu_ms": cpu * 1000 / frames,
            "peak": float(peak.group(1)) if peak else float("nan"), "frames": frames}


def ffmpeg_command(show, slides, params, output):
    kinds, portrait = SHOWS[show]
    length = slides * SLIDE_SECONDS - (slides - 1) * FADE_SECONDS
    frames = SLIDE_SECONDS * FPS
    command = ["ffmpeg", "-v", "error", "-y"]
    name = "portrait" if portrait else "photo"
    for i in range(slides):
        command += ["-i", os.path.join(PHOTO_FOLDER, f"{name}{i}.jpg")]
    command += ["-i", os.path.join(PHOTO_FOLDER, f"music{slides}.wav")]
    graph = []
    for i in range(slides):
        zoom = f"1+{ZOOM - 1}*on/{frames - 1}"
        place = ("zoompan=z='{z}':d={d}:x='iw/2-iw/zoom/2':y='ih/2-ih/zoom/2':s=810x1080"
                 ":fps={f},pad=1920:1080:555:0" if portrait else
                 "crop=iw:iw*9/16,zoompan=z='{z}':d={d}:x='iw/2-iw/zoom/2':y='ih/2-ih/zoom/2'"
                 ":s=1920x1080:fps={f}").format(z=zoom, d=frames, f=FPS)
        graph.append(f"[{i}:v]{place},setsar=1,format=yuv420p[v{i}]")
    last = "v0"
    for i in range(1, slides):
        offset = i * (SLIDE_SECONDS - FADE_SECONDS)
        kind = kinds[(i - 1) % len(kinds)]
        graph.append(f"[{last}][v{i}]xfade=transition={kind}:duration={FADE_SECONDS}"
                     f":offset={offset}[x{i}]")
        last = f"x{i}"
    graph.append(f"[{slides}:a]atrim=0:{length},afade=t=in:d={MUSIC_FADE_SECONDS}"
                 f",afade=t=out:st={length - MUSIC_FADE_SECONDS}:d={MUSIC_FADE_SECONDS}[a]")
    command += ["-filter_complex", ";".join(graph), "-map", f"[{last}]", "-map", "[a]",
                "-c:v", "libx264", "-x264-params", params, "-pix_fmt", "yuv420p",
                "-c:a", "aac", "-t", str(length), output]
    return command


def run_ffmpeg(show, slides, params, output):
    wall, cpu, peak, _ = timed(ffmpeg_command(show, slides, params, output))
    frames = frame_count(output)
    return {"wall": wall, "cpu_ms": cpu * 1000 / frames, "peak": peak, "frames": frames}


def row(name, run):
    print(f"{name:<10} {run['frames']:>7} {run['wall']:>8.1f} {run['cpu_ms']:>13.1f} "
          f"{run['peak']:>8.0f}", flush=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", default=os.path.join(
        here, "..", "..", "build-release", "bench", "bench_qlvtovideo"))
    parser.add_argument("--slides", type=int, default=20)
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--shows", default=",".join(SHOWS))
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="kalvaris-side-by-side-")
    ours_file = os.path.join(work, "ours.mp4")
    theirs_file = os.path.join(work, "ffmpeg.mp4")
    for show in args.shows.split(","):
        if show not in SHOWS:
            sys.exit(f"unknown show {show}; known: {', '.join(SHOWS)}")
        print(f"\n{show:<10} {'frames':>7} {'wall s':>8} {'ms cpu/frame':>13} {'peak MB':>8}")
        ours, theirs = [], []
        params = None
        for _ in range(args.runs):
            ours.append(run_ours(args.bench, show, args.slides, ours_file))
            row("ours", ours[-1])
            if params is None:
                params, raw = x264_settings(ours_file)
                print(f"x264 settings of our file: {raw}\nffmpeg -x264-params {params}",
                      flush=True)
            theirs.append(run_ffmpeg(show, args.slides, params, theirs_file))
            row("ffmpeg", theirs[-1])
        mean = {k: (statistics.mean(r[k] for r in ours), statistics.mean(r[k] for r in theirs))
                for k in ("wall", "cpu_ms", "peak")}
        print("ours / ffmpeg (means): wall {:.2f}, processor time a frame {:.2f}, peak memory "
              "{:.2f}".format(*(a / b for a, b in mean.values())), flush=True)


if __name__ == "__main__":
    main()
