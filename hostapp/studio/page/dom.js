// The page's two ways of reaching its elements: by id, and made anew.
export const $ = (id) => document.getElementById(id);

export function make(tag, attributes = {}, parent = null) {
  const element = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (parent) parent.appendChild(element);
  return element;
}
