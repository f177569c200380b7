// Test support: the catalogues exactly as the page embeds them, whichever languages are present.
import { parse, Visitor, type Message, type Resource } from '@fluent/syntax';
import { catalogueSource } from './catalogues';
import { LANGUAGES, type Language } from './languages';
import data from './messages.json';

export const messageData = data as {
  sections: { name: string; ids: string[] }[];
  variables: Record<string, string[]>;
  plural: string[];
  hidden: string[];
  fileNames: string[];
};

export const allIds: string[] = messageData.sections.flatMap((s) => s.ids);

export interface Catalogue {
  language: Language;
  text: string;
  resource: Resource;
  messages: Map<string, Message>;
}

export function presentCatalogues(): Catalogue[] {
  const found: Catalogue[] = [];
  for (const language of LANGUAGES) {
    const text = catalogueSource(language.code);
    if (text === undefined) continue;
    const resource = parse(text, { withSpans: true });
    const messages = new Map<string, Message>();
    for (const entry of resource.body) if (entry.type === 'Message') messages.set(entry.id.name, entry);
    found.push({ language, text, resource, messages });
  }
  return found;
}

/** The variable names a message refers to, selectors included, sorted. */
export function variablesOf(message: Message): string[] {
  const names = new Set<string>();
  class Collect extends Visitor {
    override visitVariableReference(node: { id: { name: string } }) {
      names.add(node.id.name);
    }
  }
  new Collect().visit(message);
  return [...names].sort();
}
