"""Movies of runs from Python: run(movie=...) writes what `run --movie` writes, frames() yields
the same frames as arrays, a Movie embeds its file's bytes for a notebook, and a bad movie is
refused before the run."""

import base64
import re

import matplotlib.image
import numpy
import pytest

import morvale

RUN = dict(landscape="patches", patches=4, seed=4, max_iterations=1000)


def png_pixels(path):
    return numpy.rint(matplotlib.image.imread(path)[:, :, :3] * 255).astype(numpy.uint8)


def test_frames_are_the_png_frames_of_the_same_run_and_of_the_command_line(tmp_path, cli):
    result = morvale.run(**RUN, movie={"path": f"{tmp_path}/py/", "frame_every": 100})
    cli("run", "--landscape", "patches", "--patches", 4, "--seed", 4, "--max-iterations", 1000,
        "--movie", f"{tmp_path}/cli/", "--frame-every", 100)
    streamed = list(morvale.frames(**RUN, every=100))
    written = sorted((tmp_path / "py").iterdir())
    assert len(streamed) == len(written) == 11
    assert [p.read_bytes() for p in written] == [
        p.read_bytes() for p in sorted((tmp_path / "cli").iterdir())]
    for frame, path in zip(streamed, written):
        assert frame.shape == (400, 400, 3) and frame.dtype == numpy.uint8
        numpy.testing.assert_array_equal(frame, png_pixels(path))
    assert not numpy.array_equal(streamed[0], streamed[-1])
    assert result["iterations"] == 1001


def test_a_movie_object_embeds_its_file_for_a_notebook(tmp_path):
    for name, tag in (("run.mp4", 'video controls'), ("run.gif", "img")):
        result = morvale.run(**RUN, movie={"path": tmp_path / name, "seconds": 1, "fps": 10})
        movie = result["movie"]
        assert isinstance(movie, morvale.Movie) and movie.path == str(tmp_path / name)
        html = movie._repr_html_()
        assert tag in html
        embedded = re.search(r'base64,([A-Za-z0-9+/=]+)"', html).group(1)
        assert base64.b64decode(embedded) == (tmp_path / name).read_bytes()


def test_a_caption_and_a_scale_make_a_larger_frame():
    frame = next(iter(morvale.frames(**RUN, every=500, scale=2, caption=True)))
    assert frame.shape[1] == 800 and frame.shape[0] > 800 and frame.shape[0] % 2 == 0


@pytest.mark.parametrize("movie, message", [
    ("run.avi", "cannot tell what kind of movie"),
    ({"path": "run.mp4", "fps": 0}, "frames per second"),
    ({"path": "run.mp4", "speed": 2}, "no option 'speed'"),
    ({"frame_every": 10}, "needs its 'path'"),
    ({"path": "missing/run.mp4"}, "does not exist"),
])
def test_a_bad_movie_is_refused_before_the_run(tmp_path, monkeypatch, movie, message):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(ValueError, match=message):
        morvale.run(**RUN, movie=movie)
    assert list(tmp_path.iterdir()) == []


def test_dropping_the_frames_of_an_endless_run_stops_it():
    stream = morvale.frames(landscape="cone", seed=1, every=1)
    assert next(stream).shape == (400, 400, 3)
    del stream  # joins the run's thread: this returns only if the run stopped
