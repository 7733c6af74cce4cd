// The studio page. Every change goes to the server, which hands it to the
// plug-in as a host does; the page shows only what comes back: the panel as
// the host's panel state says, the control as the plug-in draws it, and
// renders of the current settings.
import {showColour, wireColour} from './colour.js';
import {$} from './dom.js';
import {wireEditing} from './editing.js';
import {pickClicked, wirePicking} from './eyedropper.js';
import {wireLayers} from './layers.js';
import {overviewSettled, showOverview} from './overview.js';
import {showMix, wireMix} from './mix.js';
import {applyState, wireTime} from './panel.js';
import {fetchPicture, picturesSettled, updatePictures, viewChanged} from './pictures.js';
import {queueSettled, refreshState, wireQueue} from './queue.js';
import {wireSaving} from './saving.js';
import {studio} from './state.js';
import {wireViewer} from './viewer.js';

// The test and the user's console wait on this: nothing is being sent and
// the pictures show the newest settings.
window.studioIdle = () => new Promise((resolve) => {
  const check = () => {
    if (studio.current && queueSettled() && picturesSettled() && overviewSettled()) {
      resolve(studio.knownGeneration);
    } else {
      setTimeout(check, 20);
    }
  };
  check();
});

async function start() {
  wireQueue((state) => {
    applyState(state);
    showOverview(state);
    showMix(state);
    showColour(state);
  }, updatePictures);
  for (const radio of document.querySelectorAll('input[name=view]')) {
    radio.addEventListener('change', () => fetchPicture('view'));
  }
  wireViewer(viewChanged, pickClicked);
  $('exposure').addEventListener('input', () => {
    $('exposure-text').textContent = Number($('exposure').value).toFixed(1) + ' stops';
    fetchPicture('view');
  });
  wireEditing();
  wirePicking();
  wireTime();
  wireSaving();
  wireLayers();
  wireMix();
  wireColour();
  await refreshState();
  updatePictures();
}

start();
