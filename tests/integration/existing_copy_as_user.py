# timeout: 300
"""A copy already there is found again by a desktop user, who cannot open the disk: dm-cmd runs
as an unprivileged user with the disk helper started through a stand-in for pkexec, copies a
slow loop disk into the user's home, stops, and existing_copy with the disk answers the stopped
copy; once resumed to its end, the finished one. Another disk of the same size gets no copy,
and without the password tool nothing is offered (the disk cannot be compared)."""
import os
import pwd
import random
import shutil
import subprocess
import sys
import tempfile

import common
from common import DmCmd, check, equal, loop_device, need_root, sha256
from failing_disk import FailingDisk, Rule, need_rig

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from pkexec_stand_in import PKEXEC_C  # noqa: E402

MIB = 1 << 20
SIZE = 16 * MIB


class UserDmCmd(DmCmd):
    """dm-cmd as the user, with their environment."""

    def __init__(self, user, env):
        self.proc = subprocess.Popen([common.DM_CMD], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env,
                                     user=user.pw_uid, group=user.pw_gid, extra_groups=[], cwd=env['HOME'])
        self.lines = []
        self._buf = b''


def call(d, id, cmd, args):
    d.send(cmd, args, id=id)
    return d.until(lambda l: l.get('id') == id)[-1]


def main():
    need_root()
    need_rig(loop=True)
    helper = os.path.join(common.BUILD, 'dunmarrow-disk-helper')
    if not os.path.exists(helper) or shutil.which('cc') is None:
        common.skip('the disk helper is not built, or no C compiler for the pkexec stand-in')
    user = pwd.getpwnam('nobody')
    # In the build folder: on a disk volume, where a set-user-id program runs.
    base = tempfile.mkdtemp(prefix='dm-existing-', dir=os.path.abspath(common.BUILD))
    try:
        os.chmod(base, 0o755)
        home = os.path.join(base, 'home')
        os.mkdir(home, 0o700)
        os.chown(home, user.pw_uid, user.pw_gid)
        bin_dir = os.path.join(base, 'bin')
        os.mkdir(bin_dir, 0o755)
        with open(os.path.join(base, 'pkexec.c'), 'w') as f:
            f.write(PKEXEC_C)
        pkexec = os.path.join(bin_dir, 'pkexec')
        common.run('cc', '-O', '-o', pkexec, f'-DHELPER="{helper}"', os.path.join(base, 'pkexec.c'))
        os.chmod(pkexec, 0o4755)
        no_tool = os.path.join(base, 'empty-bin')
        os.mkdir(no_tool, 0o755)
        env = {'HOME': home, 'USER': user.pw_name, 'LOGNAME': user.pw_name, 'LC_ALL': 'C.UTF-8',
               'PATH': bin_dir + ':/usr/bin:/bin', 'ASAN_OPTIONS': 'detect_leaks=0'}

        w = common.workdir()
        src = os.path.join(w, 'card.img')
        other_src = os.path.join(w, 'other.img')
        with open(src, 'wb') as f:
            f.write(random.Random(44).randbytes(SIZE))
        with open(other_src, 'wb') as f:
            f.write(random.Random(45).randbytes(SIZE))
        image = os.path.join(home, 'card.img')
        # Every read takes 2 ms: the copy is still going when it is stopped at its first event.
        with FailingDisk(src, [Rule.slow(0, SIZE, 2)], loop=True) as disk, loop_device(other_src, '-r') as other:
            try:
                os.setresuid(-1, user.pw_uid, -1)
                try:
                    os.close(os.open(disk.path, os.O_RDONLY))
                    user_opens = True
                except PermissionError:
                    user_opens = False
            finally:
                os.setresuid(-1, 0, -1)
            check(not user_opens, f'{user.pw_name} cannot open {disk.path} itself')

            with UserDmCmd(user, env) as d:
                d.send('start_copy', {'source': disk.path, 'image': image, 'fragile': False}, id='c1', asynchronous=True)
                d.until(lambda l: l.get('event') == 'copy' or 'id' in l)
                d.send('stop', id='s')
                first = d.until(lambda l: l.get('id') == 'c1')[-1].get('reply') or {}
                equal(first.get('outcome'), 'cancelled', 'the copy as the user was stopped')
                finished = first.get('last', {}).get('finished')
                cases = [('the stopped copy of the disk', disk.path, {'finished': finished, 'size': SIZE, 'complete': False}),
                         ('another disk of the same size', other, None)]
                for what, source, want in cases:
                    equal(call(d, what, 'existing_copy', {'image': image, 'source': source}).get('reply'), want, what)

                done = call(d, 'c2', 'start_copy', {'source': disk.path, 'image': image, 'fragile': False})
                equal((done.get('reply') or {}).get('outcome'), 'completed', f'the copy resumed as the user: {done}')
                equal(call(d, 'e', 'existing_copy', {'image': image, 'source': disk.path}).get('reply'),
                      {'finished': SIZE, 'size': SIZE, 'complete': True}, 'the finished copy of the disk')
            equal(sha256(image), sha256(src), 'the resumed copy equals the disk')

            # Without the password tool the disk cannot be compared: no copy is offered as its own.
            with UserDmCmd(user, dict(env, PATH=no_tool + ':/usr/bin:/bin')) as d:
                equal(call(d, 'n', 'existing_copy', {'image': image, 'source': disk.path}).get('reply'), None,
                      'no password tool: nothing offered')
    finally:
        shutil.rmtree(base, True)


if __name__ == '__main__':
    main()
    common.finish()
