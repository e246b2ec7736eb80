// Kolvane's page: the archive searched, played and summarised from a browser. Plain script, no framework: the
// server's Content-Security-Policy allows only this file, so nothing here is inline or fetched from elsewhere.
// Every text a user reads comes from the table below in English and Japanese; the receiver's own captions
// ("Infomation", "ALL ON", "%d/%d log(s)", the column titles) read the same in both, as in the window.
"use strict";

const TEXTS = {
    en: {
        skipToResults: "Skip to the results",
        language: "Language",
        filters: "Filters",
        mode: "Mode",
        level: "Level",
        levelLow: "Lowest",
        levelHigh: "Highest",
        texts: "Texts",
        frequency: "Frequency",
        name: "Name",
        group: "Group",
        allGroups: "All groups",
        noGroup: "No group",
        time: "Time",
        from: "From",
        to: "To",
        search: "Search",
        clear: "Clear",
        player: "Player",
        continuous: "Continuous",
        results: "Results",
        exportCsv: "Export CSV",
        playColumn: "Play",
        recording: "Recording",
        keysHelp: "Arrow keys select a row, Enter plays it and selects the next, Space stops.",
        dayTitle: "A day at a glance",
        day: "Day",
        dayPrev: "Previous day",
        dayNext: "Next day",
        dayZoomIn: "Zoom in",
        dayZoomOut: "Zoom out",
        dayFit: "Fit to the transmissions",
        dayWhole: "Whole day",
        dayItems: "{1} transmissions, {2} shown",
        dayTruncated: "{1} transmissions (only the first are drawn), {2} shown",
        dayNone: "No transmissions on this day",
        dayChoose: "Choose a day",
        dayCanvas: "Timeline of {1}: {2} transmissions, {3} shown. Left and right arrows select one, Enter plays it.",
        summaryTitle: "Summary",
        byGroup: "By group",
        summaryCsv: "Summary as CSV",
        summaryCaption: "Summary of the search; click a column title to sort",
        summarizing: "Summarizing...",
        summaryRows: "{1} lines",
        sortBy: "Sort by {1}",
        playRow: "Play {1}, {2}",
        archive: "Archive {1}: {2} recordings, {3} transmissions",
        archiveSpan: "{1}, from {2} to {3}",
        loading: "Loading...",
        playing: "Playing {1} {2} ({3})",
        stopped: "Stopped",
        ended: "Played to the end",
        missing: "missing",
        changed: "changed",
        cannotPlay: "This clip can not be played: {1}",
        selectFirst: "Select a row first",
        network: "The server does not answer: {1}",
        badAnswer: "The server's answer could not be read ({1})",
    },
    ja: {
        skipToResults: "検索結果へ移動",
        language: "言語",
        filters: "絞り込み",
        mode: "モード",
        level: "レベル",
        levelLow: "下限",
        levelHigh: "上限",
        texts: "文字列",
        frequency: "周波数",
        name: "名前",
        group: "グループ",
        allGroups: "すべてのグループ",
        noGroup: "グループなし",
        time: "日時",
        from: "開始",
        to: "終了",
        search: "検索",
        clear: "クリア",
        player: "再生",
        continuous: "連続再生",
        results: "検索結果",
        exportCsv: "CSV を書き出す",
        playColumn: "再生",
        recording: "録音",
        keysHelp: "矢印キーで行を選び、Enter で再生して次の行を選びます。Space で停止します。",
        dayTitle: "一日の様子",
        day: "日付",
        dayPrev: "前の日",
        dayNext: "次の日",
        dayZoomIn: "拡大",
        dayZoomOut: "縮小",
        dayFit: "通信に合わせる",
        dayWhole: "一日全体",
        dayItems: "{1} 件の通信、うち {2} 件を表示",
        dayTruncated: "{1} 件の通信 (先頭の分だけ描画)、うち {2} 件を表示",
        dayNone: "この日の通信はありません",
        dayChoose: "日付を選んでください",
        dayCanvas: "{1} のタイムライン: {2} 件の通信、うち {3} 件を表示。左右の矢印キーで選び、Enter で再生します。",
        summaryTitle: "集計",
        byGroup: "グループごと",
        summaryCsv: "集計を CSV で",
        summaryCaption: "検索結果の集計。列の見出しをクリックすると並べ替えます",
        summarizing: "集計しています...",
        summaryRows: "{1} 行",
        sortBy: "{1} で並べ替え",
        playRow: "{1} {2} を再生",
        archive: "アーカイブ {1}: 録音 {2} 件、通信 {3} 件",
        archiveSpan: "{1}、{2} から {3} まで",
        loading: "読み込んでいます...",
        playing: "再生中 {1} {2} ({3})",
        stopped: "停止しました",
        ended: "最後まで再生しました",
        missing: "見つかりません",
        changed: "変更されています",
        cannotPlay: "このクリップは再生できません: {1}",
        selectFirst: "選択されていません",
        network: "サーバーが応答しません: {1}",
        badAnswer: "サーバーの応答を読めません ({1})",
    },
};

// The timeline's colours by mode box (the index of the caption in /api/info's modes: ANALOG, P25, D-STAR, EJ-47,
// DCR/NXDN, dPMR, YAESU, DMR, TETRA), as the window's strip paints them: Paul Tol's "muted" scheme, which stays
// apart for readers with any of the common colour vision deficiencies. app.css gives the boxes' swatches the same.
const MODE_COLOURS = ["#cc6677", "#332288", "#ddcc77", "#117733", "#88ccee", "#882255", "#44aa99", "#999933", "#aa4499"];
const OTHER_COLOUR = "#777777";
const HIDDEN_COLOUR = "#d4d4d4";
const PAGE_ROWS = 100;
const DAY_SECONDS = 86400;
// The level texts run from -255 (weakest) to 0; a bar is at least this many pixels tall.
const WEAKEST_LEVEL = -255;
const MIN_BAR = 3;

const $ = (id) => document.getElementById(id);

const state = {
    lang: "en",
    info: null,
    rows: [],          // the rows loaded so far, in the archive's order
    next: null,        // the cursor of the next page, or null at the end
    generation: 0,     // bumped by every new search; answers of an older one are dropped
    loadPromise: null, // the page on its way, if any
    selected: -1,      // index into rows
    selectedId: "",    // kept when the row is not loaded yet (a timeline click)
    playingId: "",
    endedCount: 0,
    filter: new URLSearchParams(),
    rawFrom: "",       // a From/To of a shared address that a date box cannot show (2026/06)
    rawTo: "",
    day: null,         // the answer of /api/day
    dayFocus: -1,      // index into day.items chosen by the keyboard
    view: { from: 0, to: DAY_SECONDS }, // the part of the day on show, in seconds from midnight
    summary: null,
    summarySort: { column: -1, descending: false },
    debounce: 0,
};

function t(key, ...args)
{
    const table = TEXTS[state.lang] || TEXTS.en;
    let text = table[key] !== undefined ? table[key] : TEXTS.en[key];
    args.forEach((arg, i) => { text = text.split("{" + (i + 1) + "}").join(String(arg)); });
    return text;
}

function chooseLanguage()
{
    let stored = null;
    try {
        stored = window.localStorage.getItem("kolvane.lang");
    } catch (e) {
        stored = null; // storage switched off: follow the browser
    }
    if (stored === "en" || stored === "ja")
        return stored;
    const asked = (navigator.languages && navigator.languages[0]) || navigator.language || "en";
    return asked.toLowerCase().startsWith("ja") ? "ja" : "en";
}

function applyTexts()
{
    document.documentElement.lang = state.lang;
    $("lang").value = state.lang;
    for (const element of document.querySelectorAll("[data-t]"))
        element.textContent = t(element.dataset.t);
    fillGroups();
    showArchiveLine();
    showCount();
    updatePlayButton();
    showDayCount();
    drawDay();
    showSummary();
    for (const row of state.rows)
        row.element && fillRowTexts(row);
}

function setLanguage(lang)
{
    state.lang = lang;
    try {
        window.localStorage.setItem("kolvane.lang", lang);
    } catch (e) {
        // storage switched off: the choice lasts for this page only
    }
    applyTexts();
    updateLinks();
}

// ---- Talking to the server ----

function apiUrl(path, params)
{
    const query = new URLSearchParams(params);
    query.set("lang", state.lang);
    return path + "?" + query.toString();
}

class ApiError extends Error {}

// The answer's JSON, or an ApiError carrying the server's own words ({"error": ...}) or what went wrong.
async function getJson(path, params, signal)
{
    let response;
    try {
        response = await fetch(apiUrl(path, params), { signal: signal, credentials: "same-origin" });
    } catch (e) {
        if (e.name === "AbortError")
            throw e;
        throw new ApiError(t("network", e.message));
    }
    let body = null;
    try {
        body = await response.json();
    } catch (e) {
        throw new ApiError(t("badAnswer", response.status));
    }
    if (!response.ok)
        throw new ApiError(body && body.error ? body.error : t("badAnswer", response.status));
    return body;
}

function showError(text)
{
    $("error").textContent = text || "";
    document.body.dataset.error = text ? "1" : "";
}

// ---- The filter ----

function dateToApi(value)
{
    return value ? value.replaceAll("-", "/") : "";
}

function apiToDate(value)
{
    return /^\d{4}\/\d{2}\/\d{2}$/.test(value) ? value.replaceAll("/", "-") : "";
}

// The filter of the form as the API's parameters; every parameter left out means "no bound".
function readFilter()
{
    const filter = new URLSearchParams();
    const boxes = [...document.querySelectorAll("#mode-boxes input")];
    const ticked = boxes.filter((box) => box.checked).map((box) => box.value);
    if (boxes.length && ticked.length !== boxes.length)
        filter.set("modes", ticked.join(","));
    const low = $("level-low").value.trim();
    const high = $("level-high").value.trim();
    if (low || high)
        filter.set("level", (low || String(WEAKEST_LEVEL)) + ":" + (high || "0"));
    for (const key of ["freq", "info", "name"]) {
        const value = $(key).value;
        if (value && !$(key).closest("label").hidden)
            filter.set(key, value);
    }
    const group = $("group");
    if (!group.closest("label").hidden && group.value !== "*")
        filter.set("group", group.value);
    const from = dateToApi($("from").value) || state.rawFrom;
    const to = dateToApi($("to").value) || state.rawTo;
    if (from)
        filter.set("from", from);
    if (to)
        filter.set("to", to);
    return filter;
}

// Puts a filter (a shared address's query) into the form.
function writeFilter(query)
{
    const modes = query.has("modes") ? query.get("modes").split(",").map((m) => m.toUpperCase()) : null;
    for (const box of document.querySelectorAll("#mode-boxes input"))
        box.checked = modes === null || modes.includes(box.value.toUpperCase());
    const level = query.get("level") || "";
    const colon = level.indexOf(":");
    $("level-low").value = colon >= 0 ? level.slice(0, colon) : "";
    $("level-high").value = colon >= 0 ? level.slice(colon + 1) : "";
    for (const key of ["freq", "info", "name"])
        $(key).value = query.get(key) || "";
    $("group").value = query.has("group") ? query.get("group") : "*";
    if ($("group").selectedIndex < 0)
        $("group").value = "*";
    for (const key of ["from", "to"]) {
        const value = query.get(key) || "";
        $(key).value = apiToDate(value);
        state[key === "from" ? "rawFrom" : "rawTo"] = apiToDate(value) ? "" : value;
    }
    const day = apiToDate(query.get("day") || "");
    if (day)
        $("day").value = day;
}

function filterParams(extra)
{
    const params = new URLSearchParams(state.filter);
    for (const [key, value] of Object.entries(extra || {}))
        params.set(key, value);
    return params;
}

// The page's own address holds the search (and the day), so that it can be bookmarked and shared.
function rememberInAddress()
{
    const query = new URLSearchParams(state.filter);
    if ($("day").value)
        query.set("day", dateToApi($("day").value));
    const text = query.toString();
    history.replaceState(null, "", text ? "?" + text : window.location.pathname);
}

function updateLinks()
{
    $("export").href = apiUrl("/api/export.csv", state.filter);
    const summary = filterParams({ format: "csv" });
    if ($("by-group").checked && state.info && state.info.channels)
        summary.set("by", "group");
    $("summary-csv").href = apiUrl("/api/summary", summary);
}

// ---- The archive's description ----

function buildModeBoxes()
{
    const holder = $("mode-boxes");
    holder.textContent = "";
    for (const [index, mode] of state.info.modes.entries()) {
        // the receiver's blank caption (no mode) gets no box: all boxes ticked is every item, blank ones included
        if (mode.trim() === "")
            continue;
        const label = document.createElement("label");
        label.className = "mode-box";
        const box = document.createElement("input");
        box.type = "checkbox";
        box.value = mode;
        box.checked = true;
        const swatch = document.createElement("span");
        swatch.className = "swatch mode-" + index;
        swatch.setAttribute("aria-hidden", "true");
        const caption = document.createElement("span");
        caption.textContent = mode;
        label.append(box, swatch, caption);
        holder.append(label);
    }
}

function fillGroups()
{
    const select = $("group");
    const keep = select.value || "*";
    select.textContent = "";
    const add = (value, text) => {
        const option = document.createElement("option");
        option.value = value;
        option.textContent = text;
        select.append(option);
    };
    add("*", t("allGroups"));
    for (const group of (state.info && state.info.groups) || []) {
        if (group !== "")
            add(group, group);
    }
    add("", t("noGroup"));
    select.value = keep;
    if (select.selectedIndex < 0)
        select.value = "*";
}

function showArchiveLine()
{
    const info = state.info;
    if (!info) {
        $("archive-line").textContent = "";
        return;
    }
    const line = t("archive", info.archive, info.recordings, info.items);
    $("archive-line").textContent = info.first ? t("archiveSpan", line, info.first, info.last) : line;
}

function showChannels(on)
{
    for (const element of document.querySelectorAll(".channels-only"))
        element.hidden = !on;
    document.body.classList.toggle("with-channels", on);
}

// ---- Results ----

function search()
{
    state.filter = readFilter();
    state.generation += 1;
    if (state.abort)
        state.abort.abort();
    state.abort = new AbortController();
    state.rows = [];
    state.next = null;
    state.selected = -1;
    state.loadPromise = null;
    $("rows").textContent = "";
    $("results").dataset.loaded = "0";
    $("results").dataset.complete = "0";
    $("results").removeAttribute("aria-rowcount");
    showError("");
    rememberInAddress();
    updateLinks();
    state.count = null;
    showCount(t("loading"));
    loadCount();
    loadMore(true);
    if ($("summary-panel").open)
        loadSummary();
    loadDay();
}

// Loads the next page of rows; the promise resolves once they are in the table (at once when nothing is left).
// While a page is on its way, asking again gives the same promise.
function loadMore(first)
{
    if (state.loadPromise)
        return state.loadPromise;
    if (!first && state.next === null)
        return Promise.resolve();
    const promise = loadPage(first).finally(() => {
        if (state.loadPromise === promise)
            state.loadPromise = null;
    });
    state.loadPromise = promise;
    return promise;
}

async function loadPage(first)
{
    const generation = state.generation;
    const signal = state.abort.signal;
    document.body.dataset.searching = "1";
    const params = filterParams({ limit: PAGE_ROWS });
    if (!first)
        params.set("after", state.next);
    try {
        const answer = await getJson("/api/search", params, signal);
        if (generation !== state.generation)
            return;
        appendRows(answer.rows);
        state.next = answer.next;
        $("results").dataset.complete = state.next === null ? "1" : "0";
    } catch (e) {
        if (generation === state.generation && e.name !== "AbortError") {
            showError(e.message);
            state.next = null;
        }
    }
    if (generation !== state.generation)
        return;
    document.body.dataset.searching = "";
    if (first && !$("day").value && state.rows.length) {
        $("day").value = apiToDate(state.rows[0].data.start.slice(0, 10));
        rememberInAddress();
        loadDay();
    }
    selectPending();
    // a short page may leave the sentinel in view, and the observer only speaks when that changes
    if (state.next !== null && sentinelInView())
        setTimeout(() => loadMore(false), 0);
}

function sentinelInView()
{
    const box = $("results-box").getBoundingClientRect();
    const mark = $("sentinel").getBoundingClientRect();
    return mark.top <= box.bottom + 200 && mark.bottom >= box.top;
}

async function loadCount()
{
    const generation = state.generation;
    try {
        const answer = await getJson("/api/count", state.filter, state.abort.signal);
        if (generation !== state.generation)
            return;
        state.count = answer;
        showCount();
    } catch (e) {
        if (generation === state.generation && e.name !== "AbortError") {
            showError(e.message);
            showCount("");
        }
    }
}

function showCount(text)
{
    if (text !== undefined) {
        $("count").textContent = text;
        return;
    }
    if (state.count) {
        $("count").textContent = state.count.count + "/" + state.count.total + " log(s)";
        // a screen reader tells how many rows the whole search has, not only the ones loaded (+1: the titles)
        $("results").setAttribute("aria-rowcount", String(state.count.count + 1));
    }
}

function appendRows(rows)
{
    const body = $("rows");
    const fragment = document.createDocumentFragment();
    for (const data of rows) {
        const row = { data: data, index: state.rows.length, element: null };
        state.rows.push(row);
        fragment.append(makeRow(row));
    }
    body.append(fragment);
    $("results").dataset.loaded = String(state.rows.length);
    // one row is in the tab order (the selected one, else the first); the arrows move from there
    if (state.selected < 0 && state.rows.length)
        state.rows[0].element.tabIndex = 0;
}

function cell(tr, text, className)
{
    const td = document.createElement("td");
    td.textContent = text;
    if (className)
        td.className = className;
    tr.append(td);
    return td;
}

function makeRow(row)
{
    const data = row.data;
    const tr = document.createElement("tr");
    tr.tabIndex = -1;
    tr.dataset.id = data.id;
    tr.dataset.index = String(row.index);
    tr.setAttribute("aria-selected", "false");
    tr.setAttribute("aria-rowindex", String(row.index + 2));
    row.element = tr;
    const playCell = document.createElement("td");
    const button = document.createElement("button");
    button.type = "button";
    button.className = "row-play";
    button.textContent = "\u25b6";
    // the row is the tab stop, not each of its buttons: Enter on the row plays it
    button.tabIndex = -1;
    button.addEventListener("click", () => {
        select(row.index, false);
        playRow(row.index);
    });
    playCell.append(button);
    tr.append(playCell);
    cell(tr, data.start, "time");
    cell(tr, data.end, "time col-end");
    cell(tr, data.frequency, "number");
    cell(tr, data.level, "number");
    cell(tr, data.mode);
    cell(tr, data.information, "info");
    const name = cell(tr, data.name, "channels-only");
    name.hidden = !(state.info && state.info.channels);
    const file = cell(tr, "", "file");
    const fileName = document.createElement("span");
    fileName.textContent = data.file;
    file.append(fileName);
    if (data.clip !== "ok") {
        tr.classList.add("unavailable");
        button.disabled = true;
        const reason = document.createElement("span");
        reason.className = "reason";
        file.append(reason);
    }
    tr.addEventListener("click", (event) => {
        if (!event.target.closest("button"))
            select(row.index, false);
    });
    tr.addEventListener("focus", () => {
        if (state.selected !== row.index)
            select(row.index, false);
    });
    tr.addEventListener("dblclick", (event) => {
        if (!event.target.closest("button"))
            playRow(row.index);
    });
    fillRowTexts(row);
    return tr;
}

// The row's texts that follow the language.
function fillRowTexts(row)
{
    const data = row.data;
    const button = row.element.querySelector(".row-play");
    button.setAttribute("aria-label", t("playRow", data.start, data.frequency));
    const reason = row.element.querySelector(".reason");
    if (reason) {
        const what = data.clip === "missing" ? t("missing") : t("changed");
        reason.textContent = " (" + what + (data.reason ? ": " + data.reason : "") + ")";
        button.title = reason.textContent.trim();
    }
}

function select(index, focus)
{
    if (index < 0 || index >= state.rows.length)
        return;
    for (const old of document.querySelectorAll('#rows tr[tabindex="0"]')) {
        old.setAttribute("aria-selected", "false");
        old.tabIndex = -1;
    }
    state.selected = index;
    state.selectedId = state.rows[index].data.id;
    const tr = state.rows[index].element;
    tr.setAttribute("aria-selected", "true");
    tr.tabIndex = 0;
    document.body.dataset.selectedId = state.selectedId;
    tr.scrollIntoView({ block: "nearest" });
    if (focus)
        tr.focus({ preventScroll: true });
    updatePlayButton();
    drawDay();
}

// A row chosen before it was loaded (on the timeline) is selected when it comes.
function selectPending()
{
    if (!state.selectedId || (state.selected >= 0 && state.rows[state.selected] &&
                              state.rows[state.selected].data.id === state.selectedId))
        return;
    const index = state.rows.findIndex((row) => row.data.id === state.selectedId);
    if (index >= 0)
        select(index, false);
}

// Moves the selection by step rows, loading further pages when it runs past the last loaded row.
async function moveSelection(step)
{
    const target = state.selected < 0 ? 0 : state.selected + step;
    while (target >= state.rows.length && state.next !== null) {
        const generation = state.generation;
        await loadMore(false);
        if (generation !== state.generation)
            return;
    }
    select(Math.max(0, Math.min(target, state.rows.length - 1)), true);
}

// ---- Playing ----

function clipUrl(id)
{
    return apiUrl("/api/clip", { id: id });
}

function playId(id, label)
{
    const audio = $("audio");
    state.playingId = id;
    document.body.dataset.playingId = id;
    document.body.dataset.state = "playing";
    // the ids played since the page opened, for whoever checks the order (a Continuous run)
    document.body.dataset.played = ((document.body.dataset.played || "") + " " + id).trim();
    audio.src = clipUrl(id);
    $("now-playing").textContent = label ? t("playing", label.start, label.frequency, label.mode) : "";
    markPlaying();
    updatePlayButton();
    const started = audio.play();
    if (started)
        started.catch((e) => {
            if (e.name !== "AbortError" && state.playingId === id)
                clipFailed(id);
        });
}

function playRow(index)
{
    const row = state.rows[index];
    if (!row)
        return;
    if (row.data.clip !== "ok") {
        showError(t("cannotPlay", row.element.querySelector(".reason").textContent.trim()));
        return;
    }
    showError("");
    playId(row.data.id, row.data);
}

function stop()
{
    const audio = $("audio");
    audio.pause();
    audio.removeAttribute("src");
    audio.load();
    if (state.playingId)
        $("now-playing").textContent = t("stopped");
    state.playingId = "";
    document.body.dataset.playingId = "";
    document.body.dataset.state = "idle";
    markPlaying();
    updatePlayButton();
}

function markPlaying()
{
    for (const tr of document.querySelectorAll("#rows tr.playing"))
        tr.classList.remove("playing");
    if (state.playingId) {
        const tr = document.querySelector('#rows tr[data-id="' + CSS.escape(state.playingId) + '"]');
        if (tr)
            tr.classList.add("playing");
    }
    drawDay();
}

function updatePlayButton()
{
    const button = $("play");
    const playing = !!state.playingId;
    button.textContent = playing ? "Stop" : "Play";
    button.disabled = !playing && state.selected < 0;
}

// The clip could not be played: ask the server why (its answer is JSON) and say so.
async function clipFailed(id)
{
    let text = "";
    try {
        const response = await fetch(clipUrl(id), { method: "GET", headers: { Range: "bytes=0-0" } });
        if (!response.ok) {
            const body = await response.json().catch(() => null);
            text = body && body.error ? body.error : t("badAnswer", response.status);
        }
    } catch (e) {
        text = t("network", e.message);
    }
    if (state.playingId !== id)
        return;
    showError(t("cannotPlay", text || $("audio").error?.message || "?"));
    stop();
}

function onEnded()
{
    const id = state.playingId;
    state.endedCount += 1;
    document.body.dataset.ended = String(state.endedCount);
    document.body.dataset.endedId = id;
    const index = state.rows.findIndex((row) => row.data.id === id);
    if ($("continuous").checked && index >= 0) {
        playNextAfter(index);
        return;
    }
    state.playingId = "";
    document.body.dataset.playingId = "";
    document.body.dataset.state = "idle";
    $("now-playing").textContent = t("ended");
    markPlaying();
    updatePlayButton();
}

// Continuous: the next playable row after index plays and is selected, as in the window.
async function playNextAfter(index)
{
    let next = index + 1;
    for (;;) {
        while (next >= state.rows.length && state.next !== null) {
            const generation = state.generation;
            await loadMore(false);
            if (generation !== state.generation)
                return;
        }
        if (next >= state.rows.length) {
            state.playingId = "";
            document.body.dataset.playingId = "";
            document.body.dataset.state = "idle";
            $("now-playing").textContent = t("ended");
            markPlaying();
            updatePlayButton();
            return;
        }
        if (state.rows[next].data.clip === "ok")
            break;
        next += 1;
    }
    select(next, false);
    playRow(next);
}

function onKey(event)
{
    const target = event.target;
    // typing, choosing and pressing buttons keep their own keys
    if (target.closest("input, select, textarea, button, a, summary, canvas"))
        return;
    if (event.altKey || event.ctrlKey || event.metaKey)
        return;
    switch (event.key) {
    case "ArrowDown":
        event.preventDefault();
        moveSelection(1);
        break;
    case "ArrowUp":
        event.preventDefault();
        moveSelection(-1);
        break;
    case "Enter":
        event.preventDefault();
        if (state.selected < 0) {
            showError(t("selectFirst"));
            return;
        }
        playRow(state.selected);
        moveSelection(1);
        break;
    case " ":
        event.preventDefault();
        stop();
        break;
    default:
        break;
    }
}

// ---- A day at a glance ----

async function loadDay()
{
    const date = dateToApi($("day").value);
    const generation = state.generation;
    if (!date) {
        state.day = null;
        showDayCount();
        drawDay();
        return;
    }
    state.dayGeneration = (state.dayGeneration || 0) + 1;
    const mine = state.dayGeneration;
    try {
        const answer = await getJson("/api/day", filterParams({ date: date }), state.abort.signal);
        if (mine !== state.dayGeneration || generation !== state.generation)
            return;
        if (!state.day || state.day.date !== answer.date)
            state.view = { from: 0, to: DAY_SECONDS };
        state.day = answer;
        state.dayFocus = -1;
    } catch (e) {
        if (e.name === "AbortError" || mine !== state.dayGeneration)
            return;
        state.day = null;
        showError(e.message);
    }
    showDayCount();
    drawDay();
    $("day-canvas").dataset.items = state.day ? String(state.day.items.length) : "0";
    $("day-canvas").dataset.shown = state.day ? String(state.day.items.filter((item) => item[5]).length) : "0";
}

function showDayCount()
{
    const canvas = $("day-canvas");
    if (!state.day) {
        $("day-count").textContent = $("day").value ? "" : t("dayChoose");
        canvas.setAttribute("aria-label", t("dayTitle"));
        return;
    }
    const items = state.day.items;
    const shown = items.filter((item) => item[5]).length;
    let text = items.length === 0 ? t("dayNone") : t(state.day.truncated ? "dayTruncated" : "dayItems", items.length, shown);
    $("day-count").textContent = text;
    canvas.setAttribute("aria-label", t("dayCanvas", state.day.date, items.length, shown));
}

function modeColour(number)
{
    return number >= 0 && number < MODE_COLOURS.length ? MODE_COLOURS[number] : OTHER_COLOUR;
}

function dayGeometry()
{
    const canvas = $("day-canvas");
    const width = canvas.clientWidth || 600;
    const height = canvas.clientHeight || 140;
    return { width: width, height: height, top: 18, bottom: height - 2, from: state.view.from, to: state.view.to };
}

function dayX(seconds, g)
{
    return ((seconds - g.from) * g.width) / (g.to - g.from);
}

// Seconds from midnight to hh:mm (or hh:mm:ss when the seconds count).
function clock(seconds, withSeconds)
{
    const s = Math.floor(seconds);
    const parts = [Math.floor(s / 3600), Math.floor(s / 60) % 60];
    if (withSeconds)
        parts.push(s % 60);
    return parts.map((n) => String(n).padStart(2, "0")).join(":");
}

function drawDay()
{
    const canvas = $("day-canvas");
    const ratio = window.devicePixelRatio || 1;
    const g = dayGeometry();
    canvas.dataset.viewFrom = String(g.from);
    canvas.dataset.viewTo = String(g.to);
    if (canvas.width !== Math.round(g.width * ratio) || canvas.height !== Math.round(g.height * ratio)) {
        canvas.width = Math.round(g.width * ratio);
        canvas.height = Math.round(g.height * ratio);
    }
    const context = canvas.getContext("2d");
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.fillStyle = "#ffffff";
    context.fillRect(0, 0, g.width, g.height);
    context.font = "11px sans-serif";
    context.textBaseline = "top";
    // ticks at least 70 pixels apart, on a round step
    const span = g.to - g.from;
    const steps = [60, 300, 600, 1800, 3600, 7200, 10800, 21600];
    const step = steps.find((s) => (s * g.width) / span >= 70) || 21600;
    for (let tick = Math.ceil(g.from / step) * step; tick <= g.to; tick += step) {
        const x = Math.min(g.width - 1, Math.round(dayX(tick, g)));
        context.fillStyle = "#eeeeee";
        context.fillRect(x, g.top, 1, g.bottom - g.top);
        context.fillStyle = "#555555";
        if (x < g.width - 30)
            context.fillText(clock(tick, false), x + 2, 2);
    }
    if (!state.day)
        return;
    const items = state.day.items;
    // the grey first, so that the items shown are drawn over them
    for (const pass of [0, 1]) {
        for (const item of items) {
            if (item[5] !== pass)
                continue;
            const box = barBox(item, g);
            if (box.x > g.width || box.x + box.w < 0)
                continue;
            context.fillStyle = pass ? modeColour(item[3]) : HIDDEN_COLOUR;
            context.fillRect(box.x, box.y, box.w, box.h);
        }
    }
    const outline = (id, colour) => {
        const item = items.find((it) => it[0] === id);
        if (!item)
            return;
        const box = barBox(item, g);
        context.strokeStyle = colour;
        context.lineWidth = 2;
        context.strokeRect(box.x - 2, g.top, box.w + 4, g.bottom - g.top);
    };
    outline(state.selectedId, "#1a5fb4");
    if (state.playingId)
        outline(state.playingId, "#e01b24");
    if (state.dayFocus >= 0 && items[state.dayFocus])
        outline(items[state.dayFocus][0], "#000000");
}

function barBox(item, g)
{
    const x = Math.floor(dayX(item[1], g));
    const end = Math.ceil(dayX(Math.min(item[2], DAY_SECONDS), g));
    const area = g.bottom - g.top;
    const level = item[4] === null ? WEAKEST_LEVEL : item[4];
    const fraction = Math.max(0, Math.min(1, (level - WEAKEST_LEVEL) / -WEAKEST_LEVEL));
    const h = MIN_BAR + Math.round(fraction * (area - MIN_BAR));
    return { x: x, y: g.bottom - h, w: Math.max(2, end - x), h: h };
}

// The item under x (pixels from the canvas's left), shown items first; -1 when none is within a few pixels.
function dayItemAt(x)
{
    if (!state.day)
        return -1;
    const g = dayGeometry();
    let best = -1;
    let bestScore = Infinity;
    state.day.items.forEach((item, index) => {
        const box = barBox(item, g);
        const distance = x < box.x ? box.x - x : x > box.x + box.w ? x - box.x - box.w : 0;
        const score = distance + (item[5] ? 0 : 0.5);
        if (distance <= 4 && score < bestScore) {
            best = index;
            bestScore = score;
        }
    });
    return best;
}

// Shows seconds from..to of the day (at least a minute, within the day).
function setView(from, to)
{
    const span = Math.max(60, Math.min(DAY_SECONDS, to - from));
    let start = Math.max(0, Math.min(from, DAY_SECONDS - span));
    state.view = { from: start, to: start + span };
    drawDay();
}

function zoomDay(factor, centre)
{
    const span = state.view.to - state.view.from;
    const middle = centre === undefined ? state.view.from + span / 2 : centre;
    const fraction = (middle - state.view.from) / span;
    const wanted = span * factor;
    setView(middle - wanted * fraction, middle - wanted * fraction + wanted);
}

// Zooms to the day's transmissions (the ones the filter shows, else all), with a little room on both sides.
function fitDay()
{
    if (!state.day || !state.day.items.length) {
        setView(0, DAY_SECONDS);
        return;
    }
    const shown = state.day.items.filter((item) => item[5]);
    const items = shown.length ? shown : state.day.items;
    const first = Math.min(...items.map((item) => item[1]));
    const last = Math.max(...items.map((item) => Math.min(item[2], DAY_SECONDS)));
    const room = Math.max(30, (last - first) * 0.05);
    setView(first - room, last + room);
}

function playDayItem(index)
{
    const item = state.day && state.day.items[index];
    if (!item)
        return;
    state.dayFocus = index;
    state.selectedId = item[0];
    document.body.dataset.selectedId = item[0];
    const rowIndex = state.rows.findIndex((row) => row.data.id === item[0]);
    if (rowIndex >= 0) {
        select(rowIndex, false);
        playRow(rowIndex);
    } else {
        showError("");
        playId(item[0], null);
    }
    drawDay();
}

function describeDayItem(index)
{
    const item = state.day && state.day.items[index];
    if (!item)
        return "";
    const modes = (state.info && state.info.modes) || [];
    const mode = item[3] >= 0 && item[3] < modes.length ? modes[item[3]] : "";
    return clock(item[1], true) + "-" + clock(item[2], true) + " " + mode + (item[4] === null ? "" : " " + item[4]);
}

function moveDay(days)
{
    const value = $("day").value;
    if (!value)
        return;
    const date = new Date(value + "T12:00:00Z");
    date.setUTCDate(date.getUTCDate() + days);
    $("day").value = date.toISOString().slice(0, 10);
    rememberInAddress();
    loadDay();
}

// ---- Summary ----

async function loadSummary()
{
    const generation = state.generation;
    const params = new URLSearchParams(state.filter);
    if ($("by-group").checked && state.info && state.info.channels)
        params.set("by", "group");
    $("summary-state").textContent = t("summarizing");
    $("summary").classList.add("stale");
    try {
        const answer = await getJson("/api/summary", params, state.abort.signal);
        if (generation !== state.generation)
            return;
        state.summary = answer;
        if (state.summarySort.column >= answer.columns.length)
            state.summarySort.column = -1;
    } catch (e) {
        if (e.name === "AbortError" || generation !== state.generation)
            return;
        state.summary = null;
        showError(e.message);
    }
    $("summary").classList.remove("stale");
    showSummary();
}

// Numbers sort as numbers, the rest (times, texts) as text; empty cells last.
function compareCells(a, b)
{
    if (a === b)
        return 0;
    if (a === "")
        return 1;
    if (b === "")
        return -1;
    const x = Number(a);
    const y = Number(b);
    if (a.trim() !== "" && b.trim() !== "" && !Number.isNaN(x) && !Number.isNaN(y))
        return x - y;
    return a < b ? -1 : 1;
}

function showSummary()
{
    const head = $("summary-head");
    const body = $("summary-rows");
    head.textContent = "";
    body.textContent = "";
    const summary = state.summary;
    if (!summary) {
        $("summary-state").textContent = "";
        return;
    }
    const sort = state.summarySort;
    summary.columns.forEach((title, column) => {
        const th = document.createElement("th");
        th.scope = "col";
        const button = document.createElement("button");
        button.type = "button";
        button.className = "sort";
        button.textContent = title;
        button.setAttribute("aria-label", t("sortBy", title));
        button.addEventListener("click", () => {
            sort.descending = sort.column === column ? !sort.descending : false;
            sort.column = column;
            showSummary();
            head.querySelectorAll("button")[column].focus();
        });
        th.append(button);
        if (sort.column === column)
            th.setAttribute("aria-sort", sort.descending ? "descending" : "ascending");
        head.append(th);
    });
    let rows = summary.rows;
    if (sort.column >= 0) {
        rows = rows.slice().sort((a, b) => {
            const order = compareCells(String(a[sort.column]), String(b[sort.column]));
            return sort.descending ? -order : order;
        });
    }
    const fragment = document.createDocumentFragment();
    for (const cells of rows) {
        const tr = document.createElement("tr");
        for (const value of cells)
            cell(tr, value === null ? "" : String(value));
        fragment.append(tr);
    }
    body.append(fragment);
    $("summary-state").textContent = t("summaryRows", rows.length);
}

// ---- Start ----

function scheduleSearch()
{
    clearTimeout(state.debounce);
    state.debounce = setTimeout(search, 300);
}

function wire()
{
    $("lang").addEventListener("change", () => {
        setLanguage($("lang").value);
        search();
    });
    $("filters").addEventListener("submit", (event) => {
        event.preventDefault();
        clearTimeout(state.debounce);
        search();
    });
    // The texts search as you type, as the window's lists follow every keystroke; the level bounds, as in the
    // window, when you leave the box or press Enter (a half-typed "-" is no number yet).
    const isLevel = (target) => target.id === "level-low" || target.id === "level-high";
    $("filters").addEventListener("input", (event) => {
        if (event.target.type === "date")
            state[event.target.id === "from" ? "rawFrom" : "rawTo"] = "";
        if (event.target.type !== "checkbox" && event.target.tagName !== "SELECT" && !isLevel(event.target))
            scheduleSearch();
    });
    $("filters").addEventListener("change", (event) => {
        if (event.target.type === "checkbox" || event.target.tagName === "SELECT" || event.target.type === "date" ||
            isLevel(event.target)) {
            clearTimeout(state.debounce);
            search();
        }
    });
    $("modes-all-on").addEventListener("click", () => setAllModes(true));
    $("modes-all-off").addEventListener("click", () => setAllModes(false));
    $("clear").addEventListener("click", () => {
        state.rawFrom = "";
        state.rawTo = "";
        writeFilter(new URLSearchParams());
        search();
    });
    $("play").addEventListener("click", () => {
        if (state.playingId)
            stop();
        else if (state.selected >= 0)
            playRow(state.selected);
    });
    const audio = $("audio");
    audio.addEventListener("ended", onEnded);
    audio.addEventListener("error", () => {
        if (state.playingId && audio.getAttribute("src"))
            clipFailed(state.playingId);
    });
    document.addEventListener("keydown", onKey);
    new IntersectionObserver((entries) => {
        if (entries.some((entry) => entry.isIntersecting))
            loadMore(false);
    }, { root: $("results-box"), rootMargin: "200px" }).observe($("sentinel"));

    $("day").addEventListener("change", () => {
        rememberInAddress();
        loadDay();
    });
    $("day-prev").addEventListener("click", () => moveDay(-1));
    $("day-next").addEventListener("click", () => moveDay(1));
    const canvas = $("day-canvas");
    // a press without a drag selects and plays; a drag moves along the day; the wheel zooms around the pointer
    let press = null;
    canvas.addEventListener("pointerdown", (event) => {
        press = { x: event.clientX, from: state.view.from, to: state.view.to, dragged: false };
        canvas.setPointerCapture(event.pointerId);
    });
    canvas.addEventListener("pointermove", (event) => {
        if (!press)
            return;
        const dx = event.clientX - press.x;
        if (Math.abs(dx) > 4)
            press.dragged = true;
        if (press.dragged) {
            const seconds = (dx * (press.to - press.from)) / dayGeometry().width;
            setView(press.from - seconds, press.to - seconds);
        }
    });
    canvas.addEventListener("pointerup", (event) => {
        const wasClick = press && !press.dragged;
        press = null;
        if (wasClick) {
            const rect = canvas.getBoundingClientRect();
            const index = dayItemAt(event.clientX - rect.left);
            if (index >= 0)
                playDayItem(index);
        }
    });
    canvas.addEventListener("pointercancel", () => { press = null; });
    canvas.addEventListener("wheel", (event) => {
        event.preventDefault();
        const rect = canvas.getBoundingClientRect();
        const g = dayGeometry();
        const at = g.from + ((event.clientX - rect.left) * (g.to - g.from)) / g.width;
        zoomDay(event.deltaY > 0 ? 1.25 : 0.8, at);
    }, { passive: false });
    $("day-zoom-in").addEventListener("click", () => zoomDay(0.5));
    $("day-zoom-out").addEventListener("click", () => zoomDay(2));
    $("day-fit").addEventListener("click", fitDay);
    $("day-whole").addEventListener("click", () => setView(0, DAY_SECONDS));
    canvas.addEventListener("mousemove", (event) => {
        const rect = canvas.getBoundingClientRect();
        const index = dayItemAt(event.clientX - rect.left);
        canvas.classList.toggle("over-item", index >= 0);
        $("day-pointer").textContent = describeDayItem(index);
    });
    canvas.addEventListener("keydown", (event) => {
        if (!state.day || !state.day.items.length)
            return;
        const count = state.day.items.length;
        if (event.key === "ArrowRight" || event.key === "ArrowLeft") {
            event.preventDefault();
            const step = event.key === "ArrowRight" ? 1 : -1;
            state.dayFocus = state.dayFocus < 0 ? (step > 0 ? 0 : count - 1)
                                                 : Math.max(0, Math.min(count - 1, state.dayFocus + step));
            $("day-pointer").textContent = describeDayItem(state.dayFocus);
            drawDay();
        } else if (event.key === "Enter" && state.dayFocus >= 0) {
            event.preventDefault();
            playDayItem(state.dayFocus);
        } else if (event.key === " ") {
            event.preventDefault();
            stop();
        }
    });
    new ResizeObserver(() => drawDay()).observe(canvas);

    $("summary-panel").addEventListener("toggle", () => {
        if ($("summary-panel").open)
            loadSummary();
    });
    $("by-group").addEventListener("change", () => {
        updateLinks();
        loadSummary();
    });
}

function setAllModes(on)
{
    for (const box of document.querySelectorAll("#mode-boxes input"))
        box.checked = on;
    search();
}

async function start()
{
    state.lang = chooseLanguage();
    state.abort = new AbortController();
    wire();
    applyTexts();
    if (window.matchMedia("(max-width: 700px)").matches)
        $("filter-panel").open = false;
    try {
        state.info = await getJson("/api/info", {});
    } catch (e) {
        showError(e.message);
        return;
    }
    buildModeBoxes();
    showChannels(!!state.info.channels);
    applyTexts();
    writeFilter(new URLSearchParams(window.location.search));
    document.body.dataset.ready = "1";
    search();
}

document.addEventListener("DOMContentLoaded", start);
