# timeout: 300
"""check_health and start_copy through build/dm-cmd on the failing disk as a loop device: one
"health" event per probe point and the report after them; "copy" events at most four a second
with the CopyResult after the last; a copy stopped part way and resumed through start_copy
ends with the map and the bytes of an uninterrupted one."""
import os
import random

import common
from common import DmCmd, check, equal, mapfile_block_lines
from failing_disk import FailingDisk, Rule, need_rig

MIB = 1 << 20
SIZE = 66 * MIB  # probe points about 1.03 MiB apart: a bad sector lies under exactly one probe read


def probe_positions(size):
    span = max(size - MIB, 0)
    out = []
    for k in range(64):
        p = span * k // 63 // 4096 * 4096
        if not out or out[-1] != p:
            out.append(p)
    return out


POINTS = probe_positions(SIZE)
# One bad area under a probe read, one between two reads.
BAD = [(POINTS[10] + 4096, 512), (POINTS[30] + MIB, 0x1000)]
assert BAD[1][0] + BAD[1][1] <= POINTS[31]


def call_lines(d, id, cmd, args):
    """Sends one call and reads up to its answer: (events before it, the answer)."""
    d.send(cmd, args, id=id)
    lines = d.until(lambda l: l.get('id') == id)
    return lines[:-1], lines[-1]


def copy_run(d, id, args):
    """A start_copy to its end: (its "copy" payloads with their arrival times, the answer, and
    the time from the first event to the answer)."""
    start = len(d.lines)
    d.send('start_copy', args, id=id)
    d.until(lambda l: l.get('id') == id)
    got = d.lines[start:]
    events = [(t, l['payload']) for t, l in got if l.get('event') == 'copy']
    answer_time, answer = got[-1]
    return events, answer, answer_time - (events[0][0] if events else answer_time)


def main():
    need_rig(loop=True)
    w = common.workdir()
    src_path = os.path.join(w, 'src.img')
    source = random.Random(13).randbytes(SIZE)
    with open(src_path, 'wb') as f:
        f.write(source)
    # Every read takes 4 ms: the probe and the copy last long enough to watch them.
    rules = [Rule.eio(s, n) for s, n in BAD] + [Rule.slow(0, SIZE, 4)]
    with FailingDisk(src_path, rules, loop=True) as disk, DmCmd() as d:
        events, answer = call_lines(d, 'h', 'check_health', {'path': disk.path})
        equal([e['payload'] for e in events], [{'done': k, 'total': 64} for k in range(1, 65)],
              'health: one event per point, in order, before the report')
        r = answer.get('reply', {})
        equal((r.get('tried'), r.get('errors'), r.get('lost'), r.get('cancelled'), r.get('size')),
              (64, 1, False, False, SIZE), f'health: the report {answer}')
        equal(list(r.keys()), ['verdict', 'probe', 'tried', 'errors', 'slow', 'lost', 'cancelled', 'bytes_per_sec',
                               'slowest_ms', 'size', 'smart'], 'health: report keys')
        equal(len(r.get('smart', {})), 7, 'health: the smart member has its seven keys')

        # A copy stopped at its first event.
        image = os.path.join(w, 'stopped.img')
        args = {'source': disk.path, 'image': image, 'fragile': False}
        d.send('start_copy', args, id='c1', asynchronous=True)
        d.until(lambda l: l.get('event') == 'copy')
        d.send('stop', id='s')
        lines = d.until(lambda l: l.get('id') == 'c1')
        stop_answer = next((l for l in lines if l.get('id') == 's'), None)
        equal(stop_answer, {'id': 's', 'cmd': 'stop', 'reply': None}, 'stop answered while the copy runs')
        first = lines[-1].get('reply', {})
        equal(first.get('outcome'), 'cancelled', f'the stopped copy: {lines[-1]}')
        check(first.get('last', {}).get('non_tried', 0) > 0, 'the stopped copy left bytes untried')
        _, ex = call_lines(d, 'e1', 'existing_copy', {'image': image})
        equal((ex['reply']['complete'], ex['reply']['finished']), (False, first['last']['finished']),
              'existing_copy of the stopped copy')

        # Resumed through start_copy; the events keep their cadence and the result comes last.
        events, answer, span = copy_run(d, 'c2', args)
        res = answer.get('reply', {})
        equal(res.get('outcome'), 'completed', f'the resumed copy: {answer}')
        check(len(events) >= 2, f'the resumed copy sent events: {len(events)}')
        check(len(events) <= 4 * span + 2, f'at most four copy events a second: {len(events)} in {span:.2f} s')
        if events:
            equal(events[-1][1], res.get('last'), 'the last copy event is the result\'s last snapshot')
        equal(list(res.keys()), ['outcome', 'image', 'last'], 'CopyResult keys')
        _, ex = call_lines(d, 'e2', 'existing_copy', {'image': image})
        equal(ex['reply'], {'finished': SIZE - sum(n for _, n in BAD), 'size': SIZE, 'complete': True},
              'existing_copy of the finished copy')

        whole = os.path.join(w, 'whole.img')
        events, answer, span = copy_run(d, 'c3', {'source': disk.path, 'image': whole, 'fragile': False})
        equal(answer.get('reply', {}).get('outcome'), 'completed', 'the uninterrupted copy')
        check(len(events) <= 4 * span + 2, f'at most four copy events a second: {len(events)} in {span:.2f} s')
        rest, status = d.close()
        equal((rest, status), ([], 0), 'dm-cmd ends cleanly at the end of its input')

    equal(mapfile_block_lines(image + '.map'), mapfile_block_lines(whole + '.map'),
          'the resumed map equals the uninterrupted one')
    equal(common.mapfile_blocks(image + '.map', SIZE), common.blocks_around(BAD, SIZE), 'the map marks the bad areas')
    common.image_matches_outside(image, source, SIZE, BAD, 'the resumed image')
    with open(image, 'rb') as a, open(whole, 'rb') as b:
        check(a.read() == b.read(), 'the resumed image equals the uninterrupted one')
    common.finish()


if __name__ == '__main__':
    main()
