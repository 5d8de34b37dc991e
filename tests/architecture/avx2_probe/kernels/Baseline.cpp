int ProbeBaseline() { return 1; }
