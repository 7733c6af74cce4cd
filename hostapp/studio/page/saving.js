// Saving the settings, the preset or the full render into the output
// folder, and opening what that folder and the library of looks hold.
import {errorOf, post, showError, showUnanswered} from './api.js';
import {$, make} from './dom.js';
import {send} from './queue.js';

function wireSave(formId, kind) {
  const form = $(formId);
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    const status = $('save-status');
    status.textContent = 'Saving…';
    status.classList.remove('failed');
    const reply = await post('/api/save', {kind, name: form.elements.name.value}, true);
    status.textContent = reply ? 'Saved ' + reply.path : 'Not saved: ' +
        $('server-error').textContent;
    status.classList.toggle('failed', !reply);
    status.dataset.path = reply ? reply.path : '';
    const command = $('render-command');
    command.textContent = reply && reply.command ? reply.command : '';
    $('render-command-box').hidden = !command.textContent;
  });
}

async function showFiles() {
  const list = $('open-list');
  list.textContent = '';
  try {
    const response = await fetch('/api/files');
    if (!response.ok) {
      showError(await errorOf(response));
      return;
    }
    const {files, looks} = await response.json();
    if (files.length === 0) make('li', {}, list).textContent = 'The output folder has no images or presets.';
    const offer = (fields, text, title, path) => {
      const button = make('button', {type: 'button', title, ...fields}, make('li', {}, list));
      if (text) button.textContent = text;
      button.addEventListener('click', () => {
        list.hidden = true;
        send(path, {name: fields['data-name'] ?? fields['data-look']});
      });
      return button;
    };
    for (const file of files) {
      offer({'data-name': file.name}, `${file.name} (${file.kind === 'image' ? 'image' : 'preset'})`,
            '', '/api/open');
    }
    if (looks.length > 0) make('li', {class: 'open-heading'}, list).textContent = 'Looks that come with Tintora';
    for (const look of looks) {
      const button = offer({'data-look': look.name, class: 'look'}, '', look.description, '/api/look');
      // Rendered only now that Open… is shown, small, on the image open.
      make('img', {src: '/api/look.png?' + new URLSearchParams({name: look.name}), alt: ''}, button);
      make('strong', {}, button).textContent = look.name;
      make('span', {class: 'look-description'}, button).textContent = look.description;
    }
    list.hidden = false;
  } catch (e) {
    showUnanswered(e);
  }
}

// The render keeps the image's own format until the user names another.
export function offerRenderName(image) {
  const input = $('save-render').elements.name;
  if (input.value === (input.dataset.offered ?? input.defaultValue)) input.value = image.renderName;
  input.dataset.offered = image.renderName;
}

export function wireSaving() {
  wireSave('save-settings', 'settings');
  wireSave('save-preset', 'preset');
  wireSave('save-render', 'render');
  $('open-button').addEventListener('click', () => {
    if ($('open-list').hidden) {
      showFiles();
    } else {
      $('open-list').hidden = true;
    }
  });
}
