// Interim messages: the frame's own texts in a few languages and the formatting functions,
// with the same exports as the full catalogue module that replaces this file.
import { useSyncExternalStore } from "react";
import type { DiskEntry } from "../backend/types";

export interface Language {
  code: string;
  name: string;
  dir: "ltr" | "rtl";
}

export const LANGUAGES: Language[] = [
  { code: "pt-BR", name: "Português (Brasil)", dir: "ltr" },
  { code: "pt-PT", name: "Português (Portugal)", dir: "ltr" },
  { code: "en", name: "English", dir: "ltr" },
  { code: "es", name: "Español", dir: "ltr" },
  { code: "fr", name: "Français", dir: "ltr" },
  { code: "de", name: "Deutsch", dir: "ltr" },
  { code: "it", name: "Italiano", dir: "ltr" },
  { code: "ja", name: "日本語", dir: "ltr" },
  { code: "ar", name: "العربية", dir: "rtl" },
];

const LOCALES: Record<string, string> = {
  "pt-BR": "pt-BR",
  "pt-PT": "pt-PT",
  en: "en-US",
  es: "es",
  fr: "fr",
  de: "de",
  it: "it",
  ja: "ja",
  ar: "ar-u-nu-latn",
};

type Catalogue = Record<string, string>;

const PT_BR: Catalogue = {
  voltar: "Voltar",
  continuar: "Continuar",
  cancelar: "Cancelar",
  "so-leitura": "somente leitura",
  passo: "Passo {n} de 7",
  "tb-tema": "Alternar tema claro/escuro",
  "tb-idioma": "Idioma",
  "tb-minimizar": "Minimizar",
  "tb-maximizar": "Maximizar",
  "tb-fechar": "Fechar",
  "trilho-titulo": "Recuperação",
  "etapa-disco": "Escolher o disco",
  "etapa-saude": "Saúde do disco",
  "etapa-copia": "Cópia segura",
  "etapa-analise": "Análise",
  "etapa-arquivos": "Escolher arquivos",
  "etapa-salvar": "Salvar",
  "etapa-relatorio": "Relatório",
  "trilho-defeito": "Defeito físico",
  "trilho-em-andamento": "Em andamento",
  "trilho-encontrados": "{n} arquivos encontrados",
  "origem-disco": "Disco de origem",
  "origem-imagem": "Imagem do disco",
  "origem-dica": "O Dunmarrow só lê deste disco. Nada é gravado nele.",
  modo: "Modo",
  "modo-guiado": "Guiado",
  "modo-tecnico": "Técnico",
  "lic-versao": "Versão {versao}",
  "disco-titulo": "Qual disco você quer recuperar?",
  "disco-lead": "Escolha o disco de onde os arquivos sumiram. O Dunmarrow só lê este disco: nada é gravado nele.",
  "disco-lista": "Discos conectados",
  "disco-atualizar": "Atualizar",
  "disco-ja-tenho-imagem": "Já tenho uma imagem do disco",
  "disco-imagem-titulo": "Abrir imagem do disco",
  "disco-imagem-filtro": "Imagens de disco",
  "disco-verificar": "Verificar a saúde do disco",
  "saude-testando": "Testando a saúde do disco",
  "saude-titulo-healthy": "Este disco está lendo bem",
  "saude-titulo-slow": "Este disco está lento em alguns pontos",
  "saude-titulo-failing": "Este disco mostra sinais de defeito físico",
  "saude-chip-healthy": "Saudável",
  "saude-chip-slow": "Lento",
  "saude-chip-failing": "Defeito físico",
  "alerta-titulo": "Este disco pode piorar a cada leitura",
  "alerta-lab-botao": "Levar a um laboratório",
  "alerta-continuar-fragil": "Continuar com cuidado",
  "lab-titulo": "Levar o disco a um laboratório",
  "destino-titulo": "Onde guardar a cópia do disco?",
  "destino-botao": "Começar a cópia segura",
  "destino-escolher": "Escolher pasta",
  "copia-fase-1": "Copiando o disco",
  "copia-copiado": "Copiado",
  "analise-titulo": "Procurando seus arquivos",
  "analise-pronto": "Análise concluída",
  "analise-ver": "Ver arquivos",
  "pasta-apagados": "Apagados",
  "pasta-sem-pasta": "Sem pasta de origem",
  "arquivos-titulo": "Escolha o que recuperar",
  "arquivos-salvar": "Salvar arquivos",
  "salvar-titulo": "Onde salvar os arquivos?",
  "salvar-botao": "Salvar aqui",
  "salvando-titulo": "Salvando seus arquivos",
  "rel-pronto": "Recuperação concluída",
  "rel-outro-disco": "Recuperar outro disco",
  "tipo-cartao": "Cartão de memória",
  "tipo-pendrive": "Pendrive",
  "tipo-hd-externo": "HD externo",
  "tipo-ssd": "SSD interno",
  "tipo-interno": "Disco interno",
  "bus-virtual": "virtual",
  "erro-access-denied": "O sistema não permitiu ler este disco. Feche o Dunmarrow e abra de novo como administrador.",
  "erro-device-lost": "O disco parou de responder. Confira o cabo, ligue o disco direto no computador e tente de novo.",
  "erro-not-found": "Não encontramos o disco ou o arquivo. Ele pode ter sido desconectado.",
  "erro-destination-full": "O disco de destino ficou sem espaço. Libere espaço ou escolha outro lugar.",
  "erro-destination-on-source": "Não podemos gravar no disco que estamos resgatando. Escolha outro disco.",
  "erro-invalid": "Este arquivo não parece uma imagem de disco válida.",
  "erro-unreadable": "Não conseguimos ler a estrutura desta partição.",
  "erro-no-scan": "A análise se perdeu. Volte e analise a imagem de novo.",
  "erro-io": "Algo deu errado ao ler ou gravar.",
  "dur-s": "{s} s",
  "dur-min": "{m} min",
  "dur-h-min": "{h} h {m} min",
  "eta-quase": "quase lá",
  "eta-calculando": "calculando…",
  "eta-menos-minuto": "menos de um minuto",
  "eta-minutos": "cerca de {m} min",
  "eta-horas": "entre {lo} e {hi} horas",
};

const EN: Catalogue = {
  voltar: "Back",
  continuar: "Continue",
  cancelar: "Cancel",
  "so-leitura": "read-only",
  passo: "Step {n} of 7",
  "tb-tema": "Switch light/dark theme",
  "tb-idioma": "Language",
  "tb-minimizar": "Minimise",
  "tb-maximizar": "Maximise",
  "tb-fechar": "Close",
  "trilho-titulo": "Recovery",
  "etapa-disco": "Choose the disk",
  "etapa-saude": "Disk health",
  "etapa-copia": "Safe copy",
  "etapa-analise": "Analysis",
  "etapa-arquivos": "Choose files",
  "etapa-salvar": "Save",
  "etapa-relatorio": "Report",
  "trilho-defeito": "Physical fault",
  "trilho-em-andamento": "In progress",
  "trilho-encontrados": "{n} files found",
  "origem-disco": "Source disk",
  "origem-imagem": "Disk image",
  "origem-dica": "Dunmarrow only reads from this disk. Nothing is written to it.",
  modo: "Mode",
  "modo-guiado": "Guided",
  "modo-tecnico": "Technical",
  "lic-versao": "Version {versao}",
  "disco-titulo": "Which disk do you want to recover?",
  "disco-lead": "Choose the disk your files went missing from. Dunmarrow only reads this disk: nothing is written to it.",
  "disco-lista": "Connected disks",
  "disco-atualizar": "Refresh",
  "disco-ja-tenho-imagem": "I already have a disk image",
  "disco-imagem-titulo": "Open disk image",
  "disco-imagem-filtro": "Disk images",
  "disco-verificar": "Check the disk's health",
  "saude-testando": "Testing the disk's health",
  "saude-titulo-healthy": "This disk is reading well",
  "saude-titulo-slow": "This disk is reading slowly in some places",
  "saude-titulo-failing": "This disk shows signs of a physical fault",
  "saude-chip-healthy": "Healthy",
  "saude-chip-slow": "Slow",
  "saude-chip-failing": "Physical fault",
  "alerta-titulo": "Every read may make this disk worse",
  "alerta-lab-botao": "Take it to a lab",
  "alerta-continuar-fragil": "Continue with care",
  "lab-titulo": "Take the disk to a lab",
  "destino-titulo": "Where should the copy of the disk go?",
  "destino-botao": "Start the safe copy",
  "destino-escolher": "Choose folder",
  "copia-fase-1": "Copying the disk",
  "copia-copiado": "Copied",
  "analise-titulo": "Looking for your files",
  "analise-pronto": "Analysis complete",
  "analise-ver": "See files",
  "pasta-apagados": "Deleted",
  "pasta-sem-pasta": "No original folder",
  "arquivos-titulo": "Choose what to recover",
  "arquivos-salvar": "Save files",
  "salvar-titulo": "Where should the files go?",
  "salvar-botao": "Save here",
  "salvando-titulo": "Saving your files",
  "rel-pronto": "Recovery complete",
  "rel-outro-disco": "Recover another disk",
  "tipo-cartao": "Memory card",
  "tipo-pendrive": "USB flash drive",
  "tipo-hd-externo": "External drive",
  "tipo-ssd": "Internal SSD",
  "tipo-interno": "Internal disk",
  "bus-virtual": "virtual",
  "erro-access-denied": "Windows did not allow reading this disk. Close Dunmarrow and open it again as administrator.",
  "erro-device-lost": "The disk stopped responding. Check the cable, plug the disk straight into the computer and try again.",
  "erro-not-found": "We could not find the disk or the file. It may have been disconnected.",
  "erro-destination-full": "The destination disk ran out of space. Free up space or choose another place.",
  "erro-destination-on-source": "We cannot write to the disk we are rescuing. Choose another disk.",
  "erro-invalid": "This file does not look like a valid disk image.",
  "erro-unreadable": "We could not read the structure of this partition.",
  "erro-no-scan": "The analysis was lost. Go back and analyze the image again.",
  "erro-io": "Something went wrong while reading or writing.",
  "dur-s": "{s} s",
  "dur-min": "{m} min",
  "dur-h-min": "{h} h {m} min",
  "eta-quase": "almost there",
  "eta-calculando": "calculating…",
  "eta-menos-minuto": "less than a minute",
  "eta-minutos": "about {m} min",
  "eta-horas": "between {lo} and {hi} hours",
};

const JA: Catalogue = {
  voltar: "戻る",
  continuar: "続ける",
  passo: "ステップ {n} / 7",
  "tb-tema": "ライト/ダークテーマの切り替え",
  "tb-idioma": "言語",
  "tb-minimizar": "最小化",
  "tb-maximizar": "最大化",
  "tb-fechar": "閉じる",
  "trilho-titulo": "復旧",
  "etapa-disco": "ディスクを選ぶ",
  "etapa-saude": "ディスクの状態",
  "etapa-copia": "安全なコピー",
  "etapa-analise": "解析",
  "etapa-arquivos": "ファイルを選ぶ",
  "etapa-salvar": "保存",
  "etapa-relatorio": "レポート",
  "trilho-defeito": "物理的な故障",
  "trilho-em-andamento": "進行中",
  "trilho-encontrados": "{n} 件のファイル",
  "origem-disco": "元のディスク",
  "origem-imagem": "ディスクイメージ",
  "so-leitura": "読み取り専用",
  "modo-guiado": "ガイド",
  "modo-tecnico": "技術者",
  "lic-versao": "バージョン {versao}",
  "disco-titulo": "どのディスクを復旧しますか？",
  "disco-lead": "ファイルが消えたディスクを選んでください。Dunmarrow はこのディスクを読み取るだけで、何も書き込みません。",
  "disco-lista": "接続されているディスク",
  "disco-atualizar": "更新",
  "disco-ja-tenho-imagem": "ディスクイメージがあります",
  "disco-verificar": "ディスクの状態を確認",
  "tipo-cartao": "メモリーカード",
  "tipo-pendrive": "USB メモリー",
  "tipo-hd-externo": "外付けドライブ",
};

const AR: Catalogue = {
  voltar: "رجوع",
  continuar: "متابعة",
  passo: "الخطوة {n} من 7",
  "tb-tema": "التبديل بين السمة الفاتحة والداكنة",
  "tb-idioma": "اللغة",
  "tb-minimizar": "تصغير",
  "tb-maximizar": "تكبير",
  "tb-fechar": "إغلاق",
  "trilho-titulo": "الاسترداد",
  "etapa-disco": "اختيار القرص",
  "etapa-saude": "صحة القرص",
  "etapa-copia": "نسخة آمنة",
  "etapa-analise": "التحليل",
  "etapa-arquivos": "اختيار الملفات",
  "etapa-salvar": "الحفظ",
  "etapa-relatorio": "التقرير",
  "trilho-defeito": "عطل مادي",
  "trilho-em-andamento": "قيد التنفيذ",
  "trilho-encontrados": "{n} ملف",
  "origem-disco": "القرص المصدر",
  "origem-imagem": "صورة القرص",
  "so-leitura": "للقراءة فقط",
  "modo-guiado": "موجّه",
  "modo-tecnico": "تقني",
  "lic-versao": "الإصدار {versao}",
  "disco-titulo": "ما القرص الذي تريد استرداده؟",
  "disco-lead": "اختر القرص الذي اختفت منه ملفاتك. يقرأ Dunmarrow هذا القرص فقط ولا يكتب عليه شيئًا.",
  "disco-lista": "الأقراص المتصلة",
  "disco-atualizar": "تحديث",
  "disco-ja-tenho-imagem": "لدي صورة للقرص",
  "disco-verificar": "فحص صحة القرص",
  "tipo-cartao": "بطاقة ذاكرة",
  "tipo-pendrive": "ذاكرة USB",
  "tipo-hd-externo": "قرص خارجي",
};

const CATALOGUES: Record<string, Catalogue> = { "pt-BR": PT_BR, en: EN, ja: JA, ar: AR };

let current = "pt-BR";
const listeners = new Set<() => void>();

export function normaliseLanguage(tag: string): string {
  const [lang = "", region = ""] = tag.trim().replace("_", "-").toLowerCase().split("-");
  if (lang === "pt") {
    return ["pt", "ao", "mz", "cv", "gw", "st", "tl"].includes(region) ? "pt-PT" : "pt-BR";
  }
  if (["en", "es", "fr", "de", "it", "ja", "ar"].includes(lang)) return lang;
  return lang === "" ? "pt-BR" : "en";
}

export function currentLanguage(): string {
  return current;
}

export function currentLocale(): string {
  return LOCALES[current] ?? "pt-BR";
}

export function setLanguage(code: string, persist: boolean): void {
  current = LANGUAGES.some((l) => l.code === code) ? code : normaliseLanguage(code);
  const root = document.documentElement;
  root.lang = current;
  root.dir = current === "ar" ? "rtl" : "ltr";
  if (persist) {
    try {
      localStorage.setItem("lang", current);
    } catch {
      // Storage that cannot be written leaves the choice for this run only.
    }
  }
  for (const l of listeners) l();
}

export function useLanguage(): string {
  return useSyncExternalStore(
    (l) => {
      listeners.add(l);
      return () => listeners.delete(l);
    },
    () => current,
  );
}

export function msg(id: string, vars?: Record<string, string | number>): string {
  const text = CATALOGUES[current]?.[id] ?? PT_BR[id] ?? EN[id];
  if (text === undefined) return id;
  return text.replace(/\{(\w+)\}/g, (_, name: string) => {
    const v = vars?.[name];
    if (v === undefined) return `{${name}}`;
    return typeof v === "number" ? formatCount(v) : v;
  });
}

export function formatCount(n: number): string {
  return new Intl.NumberFormat(currentLocale()).format(n);
}

export function isolate(text: string): string {
  return "\u2066" + text + "\u2069";
}

const UNITS = ["B", "KB", "MB", "GB", "TB"];

export function formatSize(bytes: number): string {
  let v = bytes;
  let u = 0;
  while (v >= 1000 && u < UNITS.length - 1) {
    v /= 1000;
    u++;
  }
  const digits = u === 0 || v >= 100 ? 0 : v >= 10 ? 1 : 2;
  const num = new Intl.NumberFormat(currentLocale(), { maximumFractionDigits: digits }).format(v);
  return isolate(`${num} ${UNITS[u]}`);
}

export function formatRate(bytesPerSec: number): string {
  return isolate(formatSize(bytesPerSec).replace(/[\u2066\u2069]/g, "") + "/s");
}

export function formatPercent(part: number, total: number, digits = 0): string {
  let p = total > 0 ? (100 * part) / total : 100;
  const top = 100 - Math.pow(10, -digits);
  if (p < 100 && p > top) p = top;
  const num = new Intl.NumberFormat(currentLocale(), {
    minimumFractionDigits: digits,
    maximumFractionDigits: digits,
  }).format(p);
  return num + "%";
}

export function formatDuration(seconds: number): string {
  const t = Math.max(0, Math.round(seconds));
  if (t < 60) return msg("dur-s", { s: t });
  const m = Math.round(t / 60);
  if (m < 60) return msg("dur-min", { m });
  return msg("dur-h-min", { h: Math.floor(m / 60), m: String(m % 60).padStart(2, "0") });
}

export function formatEta(bytesLeft: number, rate: number): string {
  if (bytesLeft <= 0) return msg("eta-quase");
  if (!(rate >= 1)) return msg("eta-calculando");
  const s = bytesLeft / rate;
  if (s < 60) return msg("eta-menos-minuto");
  if (s < 3600) return msg("eta-minutos", { m: Math.max(1, Math.round(s / 60)) });
  const lo = Math.max(1, Math.floor(s / 3600));
  const hi = Math.max(lo + 1, Math.ceil((1.5 * s) / 3600));
  return msg("eta-horas", { lo, hi });
}

export function fileTimeToDate(ticks: number): string {
  if (ticks === 0) return "";
  const d = new Date(ticks / 10000 - 11644473600000);
  if (Number.isNaN(d.getTime()) || d.getFullYear() < 1980) return "";
  return new Intl.DateTimeFormat(currentLocale(), { dateStyle: "short" }).format(d);
}

export function dateStamp(): string {
  const d = new Date();
  return [
    String(d.getFullYear()).padStart(4, "0"),
    String(d.getMonth() + 1).padStart(2, "0"),
    String(d.getDate()).padStart(2, "0"),
  ].join("-");
}

export function safeName(text: string): string {
  const s = text
    .replace(/[^\p{L}\p{N} _-]+/gu, " ")
    .replace(/\s+/g, " ")
    .trim();
  return s === "" ? "disk" : s;
}

export function joinPath(base: string, ...parts: string[]): string {
  const sep = base.includes("\\") ? "\\" : "/";
  return [base.replace(/[\\/]+$/, ""), ...parts].join(sep);
}

const BUS_LABELS: Record<string, string> = { usb: "USB", sata: "SATA", nvme: "NVMe", sd: "SD", scsi: "SCSI" };

export function diskKind(disk: DiskEntry): string {
  const type =
    disk.bus === "sd"
      ? msg("tipo-cartao")
      : disk.bus === "usb"
        ? msg(disk.removable ? "tipo-pendrive" : "tipo-hd-externo")
        : disk.bus === "nvme"
          ? msg("tipo-ssd")
          : msg("tipo-interno");
  const bus = disk.bus === "virtual" ? msg("bus-virtual") : (BUS_LABELS[disk.bus] ?? "");
  return [type, bus, disk.letters.join(" ")].filter((s) => s !== "").join(" · ");
}
