// The page around the program: it fits the program's screen to the browser
// window, starts the program in it, turns on the screen reader's view of it,
// says the program's announcements in a live region, and says in a line what
// went wrong or that the window was closed, with a button to start again.
'use strict';

const Words = {
    loading: 'Тренажёр загружается…',
    fromFile: 'Тренажёр не открывается прямо из файла: браузер не запускает его с диска. ' +
        'Его нужно открыть с веб-сервера — как это сделать, сказано в файле README.txt рядом с этой страницей.',
    noWebAssembly: 'Этот браузер не может запустить тренажёр: нужен браузер, который умеет WebAssembly ' +
        '(например, свежий Chromium, Chrome, Edge или Firefox).',
    failed: 'Тренажёр не загрузился. Проверьте связь с интернетом и обновите страницу.',
    crashed: 'Тренажёр остановился из-за ошибки.',
    ended: 'Тренажёр закрыт.',
    again: 'Начать снова',
};

const screenElement = document.getElementById('screen');
const messageElement = document.getElementById('message');
const announcements = document.getElementById('announcements');

// One line in place of the program, and a button to start again where that helps.
function Say(text, offerRestart) {
    screenElement.hidden = true;
    messageElement.replaceChildren(document.createTextNode(text));
    if (offerRestart) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = Words.again;
        button.addEventListener('click', () => location.reload());
        messageElement.append(document.createElement('br'), button);
        button.focus();
    }
}

// The window is laid out at its own size, and smaller by one factor where the
// browser window leaves less room; the program reads the screen's size as it
// starts and lays itself out to it.
function FitScreen() {
    const width = Number(screenElement.dataset.width);
    const height = Number(screenElement.dataset.height);
    const scale = Math.min(1, window.innerWidth / width, window.innerHeight / height);
    screenElement.style.width = Math.floor(width * scale) + 'px';
    screenElement.style.height = Math.floor(height * scale) + 'px';
    CentreScreen();
}

// In the middle of the browser window, on whole pixels, so that nothing of
// the window is drawn blurred between two. The program is laid out once, as
// it starts: in a browser window made smaller later (a tablet turned) the
// page scrolls to the rest of it.
function CentreScreen() {
    const free = (total, used) => Math.max(0, Math.floor((total - used) / 2)) + 'px';
    screenElement.style.left = free(window.innerWidth, screenElement.offsetWidth);
    screenElement.style.top = free(window.innerHeight, screenElement.offsetHeight);
}
window.addEventListener('resize', CentreScreen);

// Qt adds a hidden button to turn on its view of the window for screen
// readers; it is pressed at once, so that a screen reader finds the window's
// controls by their names from the start.
function TurnOnScreenReaderView() {
    for (const host of screenElement.querySelectorAll('*')) {
        if (!host.shadowRoot)
            continue;
        for (const button of host.shadowRoot.querySelectorAll('button.hidden-visually-read-by-screen-reader'))
            button.click();
        ShowLabelsAsText(host.shadowRoot);
    }
}

// Qt's view gives each label (a heading, a counter, a caption) to the
// browser as a read-only text field, which a screen reader calls so before
// its words. Each is kept from the screen reader, and plain text with its
// words stands beside it, shown and hidden as Qt shows and hides the label.
function ShowLabelsAsText(root) {
    const mirrors = new Map();
    const follow = () => {
        for (const label of root.querySelectorAll('textarea[readonly]')) {
            let text = mirrors.get(label);
            if (!text) {
                text = document.createElement('div');
                text.className = 'hidden-visually-read-by-screen-reader';
                label.inert = true;
                mirrors.set(label, text);
            }
            if (text.textContent !== label.textContent)
                text.textContent = label.textContent;
            text.hidden = label.getAttribute('aria-hidden') === 'true';
            if (label.nextElementSibling !== text)
                label.after(text);
        }
    };
    new MutationObserver(follow).observe(root, { subtree: true, childList: true, characterData: true,
                                                 attributes: true, attributeFilter: ['aria-hidden'] });
    follow();
}

// What the program announces (a card chosen, an answer right or wrong), as a
// new line each time, so that the same words twice are heard twice.
const KeptAnnouncements = 4;
window.tarvikAnnounce = text => {
    const line = document.createElement('p');
    line.textContent = text;
    announcements.append(line);
    while (announcements.childElementCount > KeptAnnouncements)
        announcements.firstElementChild.remove();
};

// «выход» closes the window: the page says so and offers to start again.
window.tarvikEnded = () => Say(Words.ended, true);

async function Start() {
    if (location.protocol === 'file:')
        return Say(Words.fromFile, false);
    if (typeof WebAssembly !== 'object')
        return Say(Words.noWebAssembly, false);
    if ('serviceWorker' in navigator)
        navigator.serviceWorker.register('service-worker.js').catch(() => {});
    messageElement.textContent = Words.loading;
    FitScreen();
    try {
        await qtLoad({
            qt: {
                onLoaded: () => {
                    messageElement.replaceChildren();
                    screenElement.style.visibility = 'visible';
                },
                onExit: exit => Say(exit.crashed ? Words.crashed : Words.ended, true),
                entryFunction: window.tarvik_entry,
                containerElements: [screenElement],
                // The program's own fonts only: nothing of the machine's.
                localFonts: { familiesCollection: 'NoFontFamilies' },
            },
        });
    } catch (error) {
        console.error(error);
        return Say(Words.failed, true);
    }
    TurnOnScreenReaderView();
}

Start();
