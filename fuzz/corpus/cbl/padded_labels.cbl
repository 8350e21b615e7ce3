*** image list ***
No = 1
label =   spaced  
File = img/a.bmp
X = 8
Y = 8
Check = 1
Memory = RAM
Address = 0
No = 2
label = tab	
X = 8
Y = 8
Memory = VRAM
No = 3
label =    
X = 8
Y = 8
No = 4
label=bare
X = 8
Y = 8
EOF
