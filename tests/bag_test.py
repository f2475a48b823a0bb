"""The ROS bag of --export bag and Run.to_bag, read back with Debian's rosbag."""
import math
import os
import pathlib
import re
import resource
import shutil
import signal
import subprocess

import numpy as np
import pytest
import rosbag
import yaml

SIMU = os.environ["NORVO_SIMU"]
# The bag module the program opens for --export bag, beside it here.
MODULE = pathlib.Path(os.environ["NORVO_BAG_MODULE"])
BASIC = pathlib.Path(os.environ["NORVO_SOURCE_DIR"]) / "tests" / "golden" / "basic"
# The program's step, 0.1 s, in nanoseconds; pose k is stamped 1 s + k dt.
DT_NS = 100_000_000
ODOMETRY = "0.01,0.001,0.01,0.001"


def scenario(parent, name="scene"):
    folder = parent / name
    folder.mkdir()
    for name in ("auv.txt", "controller.txt"):
        shutil.copyfile(BASIC / name, folder / name)
    return folder


def simulate(folder, *arguments, preexec_fn=None, program=SIMU, cwd=None, env=None):
    return subprocess.run([program, "--batch", "--no-views", *arguments, str(folder)], capture_output=True, text=True,
                          timeout=120, preexec_fn=preexec_fn, cwd=cwd, env=env)


def rows(path, separator=None, skip=0):
    return [[float(field) for field in line.split(separator)] for line in path.read_text().splitlines()[skip:]]


def messages(bag, topic):
    """(stamp in ns, message) of each message of `topic`, in the bag's order."""
    with rosbag.Bag(str(bag)) as opened:
        return [(stamp.to_nsec(), message) for _, message, stamp in opened.read_messages(topics=[topic])]


def pose_values(pose):
    return [pose.position.x, pose.position.y, pose.position.z, pose.orientation.x, pose.orientation.y,
            pose.orientation.z, pose.orientation.w]


def leftovers(folder):
    return sorted(p.name for p in folder.iterdir() if p.name.startswith(".data.bag"))


@pytest.mark.parametrize("arguments, odometry_and_map", [
    (["--export", "bag"], False),
    (["--export", "map,bag", "--odometry", ODOMETRY], True),
])
def test_info_lists_the_topics_their_types_and_counts(tmp_path, arguments, odometry_and_map):
    folder = scenario(tmp_path)
    result = simulate(folder, *arguments)
    assert result.returncode == 0, result.stderr
    assert result.stdout.rstrip().endswith(", data.bag"), result.stdout
    info = yaml.safe_load(subprocess.run(["/usr/bin/python3", "/usr/bin/rosbag", "info", "--yaml",
                                          str(folder / "data.bag")], capture_output=True, text=True,
                                         check=True).stdout)
    assert (info["version"], info["compression"], info["indexed"]) == (2.0, "lz4", True)
    steps = 1430
    expected = {
        "/ground_truth": ("geometry_msgs/PoseStamped", steps + 1),
        "/tf": ("tf2_msgs/TFMessage", steps + 1),
        "/range": ("sensor_msgs/Range", steps),
    }
    if odometry_and_map:
        expected["/odom"] = ("nav_msgs/Odometry", steps + 1)
        expected["/map"] = ("nav_msgs/OccupancyGrid", 1)
    assert {t["topic"]: (t["type"], t["messages"]) for t in info["topics"]} == expected
    assert info["start"] == 1.0
    assert info["end"] == pytest.approx(1.0 + steps * 0.1)
    assert leftovers(folder) == []


def test_messages_hold_the_runs_files_exactly(tmp_path):
    folder = scenario(tmp_path)
    result = simulate(folder, "--export", "tum,csv,map,bag", "--map-resolution", "0.1", "--odometry", ODOMETRY)
    assert result.returncode == 0, result.stderr
    bag = folder / "data.bag"
    truth = rows(folder / "groundtruth.tum")
    noisy = rows(folder / "odometry.tum")
    steps = rows(folder / "data.csv", ",", skip=1)
    assert len(truth) == len(steps) + 1 == 1431

    poses = messages(bag, "/ground_truth")
    transforms = messages(bag, "/tf")
    odometry = messages(bag, "/odom")
    assert len(poses) == len(transforms) == len(odometry) == len(truth)
    for k, ((stamp, pose), (tf_stamp, tf), (odom_stamp, odom)) in enumerate(zip(poses, transforms, odometry)):
        # Whole nanoseconds: pose 2 at 1.2 s, not 1.199999999 s.
        assert stamp == tf_stamp == odom_stamp == 1_000_000_000 + k * DT_NS
        assert pose.header.stamp.to_nsec() == odom.header.stamp.to_nsec() == stamp
        assert pose.header.frame_id == "map"
        assert pose_values(pose.pose) == truth[k][1:], k
        assert len(tf.transforms) == 1
        moved = tf.transforms[0]
        assert (moved.header.frame_id, moved.child_frame_id, moved.header.stamp.to_nsec()) == ("map", "base_link",
                                                                                               stamp)
        t, q = moved.transform.translation, moved.transform.rotation
        assert [t.x, t.y, t.z, q.x, q.y, q.z, q.w] == truth[k][1:], k
        assert (odom.header.frame_id, odom.child_frame_id) == ("odom", "base_link")
        assert pose_values(odom.pose.pose) == noisy[k][1:], k
    # The noise reached the odometry, so that the comparison above tells
    # the noisy poses from the true ones.
    assert noisy[-1][1:3] != truth[-1][1:3]

    ranges = messages(bag, "/range")
    assert len(ranges) == len(steps)
    for (stamp, reading), step in zip(ranges, steps):
        k = int(step[0])
        # Measured at the pose before the step's motion: pose k - 1.
        assert stamp == reading.header.stamp.to_nsec() == 1_000_000_000 + (k - 1) * DT_NS
        assert reading.header.frame_id == "base_link"
        assert reading.range == float(np.float32(step[8])), k
        assert reading.field_of_view == float(np.float32(2 * math.pi))
        assert (reading.min_range, reading.max_range) == (0.0, math.inf)

    [(stamp, grid)] = messages(bag, "/map")
    assert stamp == grid.header.stamp.to_nsec() == 1_000_000_000
    assert grid.header.frame_id == "map"
    assert grid.info.resolution == float(np.float32(0.1))
    origin = yaml.safe_load((folder / "map.yaml").read_text())["origin"]
    assert [grid.info.origin.position.x, grid.info.origin.position.y, grid.info.origin.position.z] == origin
    assert pose_values(grid.info.origin)[3:] == [0.0, 0.0, 0.0, 1.0]
    pgm = (folder / "map.pgm").read_bytes()
    header = pgm.split(b"\n", 3)
    width, height = (int(n) for n in header[1].split())
    assert (grid.info.width, grid.info.height) == (width, height)
    picture = np.frombuffer(header[3], dtype=np.uint8).reshape(height, width)
    # The grid's row 0 is the bottom row, the picture's last.
    cells = np.array(grid.data, dtype=np.int8).reshape(height, width)[::-1]
    assert set(np.unique(picture)) == {0, 254}
    assert np.array_equal(cells == 100, picture == 0)
    assert np.array_equal(cells == 0, picture == 254)


def limit_file_size():
    # Writes past the limit fail with EFBIG instead of killing the program.
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (100_000, 100_000))


def make_folder(bag):
    (bag / "kept").mkdir(parents=True)


def make_fifo(bag):
    os.mkfifo(bag)


def make_old_file(bag):
    bag.write_bytes(b"an older bag")


@pytest.mark.parametrize("prepare, preexec_fn, message", [
    (make_folder, None, "cannot create data.bag: not a regular file"),
    (make_fifo, None, "cannot create data.bag: not a regular file"),
    # data.txt, 81 kB, fits under the limit; the bag does not.
    (make_old_file, limit_file_size, "cannot write data.bag: "),
])
def test_a_bag_that_cannot_be_written_whole_leaves_what_was_there(tmp_path, prepare, preexec_fn, message):
    folder = scenario(tmp_path)
    bag = folder / "data.bag"
    prepare(bag)
    before = bag.read_bytes() if bag.is_file() else None
    result = simulate(folder, "--export", "bag", preexec_fn=preexec_fn)
    assert result.returncode == 1, result.stderr
    assert f"norvo-simu: {message}" in result.stderr
    assert result.stderr.count("norvo-simu: ") == 1, result.stderr
    assert len((folder / "data.txt").read_text().splitlines()) > 1430
    if before is not None:
        assert bag.read_bytes() == before
    elif prepare is make_fifo:
        assert bag.is_fifo()
    else:
        assert (bag / "kept").is_dir()
    assert leftovers(folder) == []


def test_a_python_run_writes_the_programs_bag(tmp_path):
    norvo = pytest.importorskip("norvo")
    folder = scenario(tmp_path)
    result = simulate(folder, "--seed", "5", "--export", "bag")
    assert result.returncode == 0, result.stderr
    run = norvo.run(norvo.Scenario.load(folder), seed=5)
    run.to_bag(tmp_path / "run.bag")
    assert (tmp_path / "run.bag").read_bytes() == (folder / "data.bag").read_bytes()
    with pytest.raises(OSError, match="cannot create run.bag: No such file or directory"):
        run.to_bag(tmp_path / "missing" / "run.bag")


@pytest.mark.parametrize("arguments, loaded", [
    ([], False),
    (["--export", "tum,map"], False),
    (["--export", "bag"], True),
])
def test_the_ros_libraries_are_loaded_for_a_bag_alone(tmp_path, arguments, loaded):
    folder = scenario(tmp_path)
    # The dynamic loader names every library it opens.
    result = simulate(folder, *arguments, env={**os.environ, "LD_DEBUG": "files"})
    assert result.returncode == 0, result.stderr[-2000:]
    opened = {pathlib.Path(name).name.split(".so")[0] for name in re.findall(r"file=(\S+)", result.stderr)}
    assert "libQt6Gui" in opened
    for library in ("librosbag_storage", "libroscpp_serialization", "libpython3", "norvo-simu-bag"):
        assert any(name.startswith(library) for name in opened) == loaded, library


def module_beside(bin_dir, work):
    shutil.copyfile(MODULE, bin_dir / MODULE.name)


def module_in_the_current_folder(bin_dir, work):
    shutil.copyfile(MODULE, work / MODULE.name)


def not_a_module(bin_dir, work):
    (bin_dir / MODULE.name).write_bytes(b"not a shared object, though it is named as one\n" * 4)


@pytest.mark.parametrize("place, failure", [
    (None, MODULE.name + ": cannot open shared object file: No such file or directory"),
    # Looked for from the program's own path, never the current folder.
    (module_in_the_current_folder, MODULE.name + ": cannot open shared object file: No such file or directory"),
    (not_a_module, MODULE.name + ": invalid ELF header"),
    (module_beside, None),
])
def test_the_bag_module_is_found_from_the_programs_path(tmp_path, place, failure):
    bin_dir = tmp_path / "elsewhere"
    bin_dir.mkdir()
    program = bin_dir / "norvo-simu"
    shutil.copy2(SIMU, program)
    work = tmp_path / "work"
    work.mkdir()
    if place is not None:
        place(bin_dir, work)
    folder = scenario(work)
    result = simulate(folder, "--export", "tum,bag", program=program, cwd=work)
    if failure is None:
        assert result.returncode == 0, result.stderr
        reference = scenario(tmp_path)
        assert simulate(reference, "--export", "tum,bag").returncode == 0
        assert (folder / "data.bag").read_bytes() == (reference / "data.bag").read_bytes()
        return
    assert result.returncode == 2, result.stderr
    assert result.stderr.startswith("norvo-simu: --export bag needs the ROS bag support, which could not be loaded: ")
    assert failure in result.stderr, result.stderr
    assert result.stdout == ""
    assert sorted(p.name for p in folder.iterdir()) == ["auv.txt", "controller.txt"]


def test_bags_written_at_once_on_threads_equal_separate_runs(tmp_path):
    # The bag library's plugin loader is the process's: bags made and
    # dropped on several threads at once must not race in it.
    folders = [scenario(tmp_path, name) for name in ("one", "two")]
    sweep = tmp_path / "sweep"
    result = subprocess.run([SIMU, "--batch", "--no-views", "--jobs", "8", "--seeds", "1-8", "--export", "bag",
                             "--out", str(sweep), *map(str, folders)], capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stderr
    for seed in (1, 8):
        alone = scenario(tmp_path, f"alone-{seed}")
        assert simulate(alone, "--seed", str(seed), "--export", "bag").returncode == 0
        for folder in folders:
            bag = sweep / folder.name / f"seed-{seed}" / "data.bag"
            assert bag.read_bytes() == (alone / "data.bag").read_bytes(), bag
