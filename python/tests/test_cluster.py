"""A sweep of seeds spread over a dask LocalCluster of two worker processes."""
import pytest

import norvo
from conftest import EXAMPLE

distributed = pytest.importorskip("distributed")


def test_a_sweep_on_two_worker_processes_equals_the_serial_runs():
    scenario = norvo.Scenario.load(EXAMPLE)
    seeds = list(range(1, 33))
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=40) as cluster, distributed.Client(cluster) as client:
        futures = client.map(norvo.run, [scenario] * len(seeds), seeds, max_steps=1500)
        results = client.gather(futures)
        workers = {future.key: where for future, where in zip(futures, client.who_has(futures).values())}
    assert len({addresses[0] for addresses in workers.values()}) == 2, "both workers ran some"
    for seed, result in zip(seeds, results):
        serial = norvo.run(scenario, seed=seed, max_steps=1500)
        assert result.log_bytes() == serial.log_bytes(), seed
        assert result.d.tobytes() == serial.d.tobytes()
