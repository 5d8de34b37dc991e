.pragma library

// The colour a theme role (or "transparent") stands for, as text.
function roleColor(theme, role) {
    return role === "transparent" ? "#00000000" : String(theme[role])
}

// The visual descendants of an item, depth first, that satisfy the predicate.
function descendants(item, predicate) {
    const found = []
    const visit = node => {
        for (let index = 0; index < node.children.length; ++index) {
            const child = node.children[index]
            if (predicate(child))
                found.push(child)
            visit(child)
        }
    }
    visit(item)
    return found
}

// The first descendant whose `label` is the given text (a setting row).
function rowLabelled(item, label) {
    const rows = descendants(item, child => child.label === label)
    return rows.length > 0 ? rows[0] : null
}

// The first descendant with the given objectName.
function named(item, objectName) {
    const items = descendants(item, child => child.objectName === objectName)
    return items.length > 0 ? items[0] : null
}
