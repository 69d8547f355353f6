namespace tessarune {}
