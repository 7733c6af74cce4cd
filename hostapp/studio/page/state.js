// What the page knows of the server: the last state it sent, and the newest
// settings generation heard of, from a state, a picture or a control reply.
export const RangeNames = ['reds', 'yellows', 'greens', 'cyans', 'blues', 'magentas'];

export const studio = {current: null, knownGeneration: 0};

export function noteGeneration(generation) {
  if (generation > studio.knownGeneration) studio.knownGeneration = generation;
}

// The selected colour range of the current settings; undefined for the
// master or before the first state.
export function selectedRange() {
  const channel = studio.current && studio.current.preset && studio.current.preset.channel;
  return RangeNames.includes(channel) ? channel : undefined;
}
