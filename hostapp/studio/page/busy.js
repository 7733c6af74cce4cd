// The body says whether anything is under way (changes being sent, pictures
// being fetched), for the test and for the cursor.
const underWay = new Set();

export function setBusy(what, on) {
  if (on) {
    underWay.add(what);
  } else {
    underWay.delete(what);
  }
  document.body.dataset.busy = underWay.size > 0 ? '1' : '0';
}
