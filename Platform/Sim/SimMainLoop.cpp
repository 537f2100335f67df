// Filled in with the simulated main loop.
