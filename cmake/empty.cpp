// Keeps an area library valid while its folder has no sources yet.
