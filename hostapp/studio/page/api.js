// The server's API as the page calls it; what goes wrong shows in the
// header's error line.
import {$} from './dom.js';

export function showError(message) {
  const box = $('server-error');
  box.textContent = message || '';
  box.hidden = !message;
}

export async function errorOf(response) {
  try {
    const body = await response.json();
    return body.error || response.statusText;
  } catch {
    return response.status + ' ' + response.statusText;
  }
}

export function showUnanswered(e) {
  showError('The studio is not answering: ' + e.message);
}

// A POST with the fields in the query; the reply's JSON, or null after
// showing what went wrong.
export async function post(path, fields, confirmReplace = false) {
  const query = new URLSearchParams(fields).toString();
  try {
    const response = await fetch(path + '?' + query, {method: 'POST'});
    if (response.status === 409 && confirmReplace &&
        confirm(`"${fields.name}" already exists in the output folder. Replace it?`)) {
      return post(path, {...fields, overwrite: '1'});
    }
    if (!response.ok) {
      showError(await errorOf(response));
      return null;
    }
    showError('');
    return await response.json();
  } catch (e) {
    showUnanswered(e);
    return null;
  }
}
