// The keyboard shortcuts.
import assert from 'node:assert/strict';

export default async function keys(t) {
  const {page, step, idle, state, selectReds} = t;

  await selectReds();

  await step('? lists the keyboard shortcuts; [ ] step the channel; b shows Before', async () => {
    await page.locator('body').click({position: {x: 5, y: 5}});
    await page.keyboard.press('?');
    assert.match(await page.textContent('#help'), /Undo[\s\S]*Redo[\s\S]*Next channel/);
    await page.keyboard.press('Escape');
    assert.equal(await page.isHidden('#help'), true);
    await page.keyboard.press(']');
    await idle();
    assert.equal((await state()).preset.channel, 'yellows');
    await page.keyboard.press('[');
    await idle();
    assert.equal((await state()).preset.channel, 'reds');
    await page.keyboard.press('b');
    await idle();
    assert.equal(await page.getAttribute('#view', 'data-view'), 'before');
    await page.keyboard.press('b');
    await idle();
    assert.equal(await page.getAttribute('#view', 'data-view'), 'after');
  });
}
