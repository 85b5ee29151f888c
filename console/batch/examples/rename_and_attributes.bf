# Lumora Cinema(tm) Vexo Batch File
# Files on the projector: rename one there and back, mark it read-only, then clear its flags.
RENAME_FILE "\SETUP.TXT" "\SETUP.OLD"
RENAME_FILE "\SETUP.OLD" "\SETUP.TXT"
FILE_ATTRIBUTES R "\SETUP.TXT"
FILE_ATTRIBUTES 0 "\SETUP.TXT"
